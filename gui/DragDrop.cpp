#include "DragDrop.h"

#include <QAbstractNativeEventFilter>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QSysInfo>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "ListingEdit.h"
#include "ListingFind.h"
#include "ListingText.h"
#include "TApplication.h"
#include "WindowFrame.h"
#include "quarrow/ADF_file_routines.h"
#include "quarrow/ui/DropReading.h"
#include "quarrow/ui/ErrorText.h"
#include "quarrow/ui/SafeSave.h"

namespace quarrow {
namespace {

constexpr int kClientWidth = 688;
constexpr int kClientHeight = 303;
// A band of the form's colour between the frame and the client area, on every side.
constexpr int kBorderWidth = 2;
constexpr int kFormWidth = kClientWidth + 2 * kBorderWidth;
constexpr int kFormHeight = kClientHeight + 2 * kBorderWidth;
constexpr int kLeft = 233;
constexpr int kTop = 172;
const QColor kBackground(160, 160, 164);

// Captions are condensed at most to this stretch (percent) to fit their controls.
constexpr int kNarrowestStretch = 70;
constexpr int kStretchStep = 2;
// QLineEdit keeps this many pixels between its contents rectangle and its text, each side.
constexpr int kLineEditTextMargin = 2;
// Pixels a glyph may reach past its advance.
constexpr int kCaptionSlack = 1;

// Posted by processFile: the listing's scroll bar and view catch up with the new reports.
struct ListingCatchUp {
    static QEvent::Type type() {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }
};

// Posted from the drop's reading threads, and by the window itself when it left reports to
// take after a repaint: there are reports, progress or the end to take.
struct ReportsWaiting {
    static QEvent::Type type() {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }
};

// A drop shows its progress dialog once it has taken this long.
constexpr int kProgressDelayMs = 500;
// Reports are appended this many at a time, and only for this long between repaints, so the
// window repaints, scrolls and moves while a large drop comes in.
constexpr std::size_t kReportsAtOnce = 32;
constexpr qint64 kAppendingMs = 25;
// Reports are taken at most this often, so that each take (and the repaint after it) carries
// many of them: a repaint per image or two would cost more than reading them.
constexpr qint64 kTakeIntervalMs = 20;
// The progress dialog's path line is cut in its middle to this width.
constexpr int kProgressPathWidth = 420;

void place(QWidget& widget, const char* name, int left, int top, int width, int height) {
    widget.setObjectName(QString::fromLatin1(name));
    widget.setGeometry(left, top, width, height);
}

// Files are only read: a drag is taken as a copy (or a link), never as a move, which would
// tell the program the files come from that it may delete them. A drag offered as a move
// alone is refused; on X11 a drop target hears only the action the source proposes, and
// sources propose a copy unless the user holds Shift.
Qt::DropAction readOnlyAction(Qt::DropActions possible) {
    if (possible.testFlag(Qt::CopyAction)) {
        return Qt::CopyAction;
    }
    if (possible.testFlag(Qt::LinkAction)) {
        return Qt::LinkAction;
    }
    return Qt::IgnoreAction;
}

// The file name as the system's bytes.
std::filesystem::path fileSystemPath(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    return std::string(name.constData(), static_cast<std::size_t>(name.size()));
}

bool isThisMachine(const QString& host) {
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

int textRoom(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    return contents.width() - 2 * kLineEditTextMargin;
}

int textRoom(const QCheckBox& box) {
    QStyleOptionButton option;
    option.initFrom(&box);
    option.text = box.text();
    return box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box).width();
}

int textRoom(const QPushButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
}

template <typename Control>
bool captionFits(const Control& control, const QString& caption) {
    return QFontMetrics(control.font()).horizontalAdvance(caption) + kCaptionSlack <= textRoom(control);
}

}  // namespace

bool AppMessageFilter::eventFilter(QObject* watched, QEvent* event) {
    bool handled = false;
    form_.AppMessage(watched, event, handled);
    return handled;
}

TForm1::TForm1(Prompts& prompts, QWidget* parent)
    : QWidget(parent),
      clientArea_(new QWidget(this)),
      edtDragFilesHere(new QLineEdit(QStringLiteral("Drag ADF files here..."), clientArea_)),
      doc(new ListingEdit(clientArea_)),
      Button1(new QPushButton(QStringLiteral("Save List"), clientArea_)),
      SaveDialog1(nullptr),
      Button2(new QPushButton(QStringLiteral("Clear List"), clientArea_)),
      Panel1(new QFrame(clientArea_)),
      Label1(new QLabel(QStringLiteral("Include:"), Panel1)),
      cbDiskLabel(new QCheckBox(QStringLiteral("Disk Label"), Panel1)),
      cbDirList(new QCheckBox(QStringLiteral("Directory List"), Panel1)),
      cbNDOS(new QCheckBox(QStringLiteral("Only list NDOS disks"), Panel1)),
      find_(new ListingFind(*doc, prompts, *this)),
      prompts_(prompts),
      appMessageFilter_(*this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quarrow"));
    setWindowIcon(quarrowIcon());
    placeComponents();

    // The system's sans at 8 points stands in for the 8-point sans the layout was made for.
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    fitCaptions();

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);
    setAutoFillBackground(true);

    edtDragFilesHere->setCursorPosition(0);
    doc->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    doc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control, as the tab order says; it does not type a tab.
    doc->setTabChangesFocus(true);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    cbDiskLabel->setChecked(true);
    cbDirList->setChecked(true);
    cbNDOS->setChecked(false);

    setTabOrder(edtDragFilesHere, doc);
    setTabOrder(doc, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, cbDiskLabel);
    setTabOrder(cbDiskLabel, cbDirList);
    setTabOrder(cbDirList, cbNDOS);
    edtDragFilesHere->setFocus();

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    // A check box's handler runs whenever its state changes, by the user or by code.
    connect(cbNDOS, &QCheckBox::toggled, this, &TForm1::cbNDOSClick);
    connect(cbDiskLabel, &QCheckBox::toggled, this, &TForm1::cbDiskLabelClick);
    connect(cbDirList, &QCheckBox::toggled, this, &TForm1::cbDirListClick);

    progressDelay_.setSingleShot(true);
    progressDelay_.setInterval(kProgressDelayMs);
    connect(&progressDelay_, &QTimer::timeout, this, &TForm1::showProgress);
    nextTake_.setSingleShot(true);
    connect(&nextTake_, &QTimer::timeout, this, [this] {
        try {
            takeWaitingReports();
        } catch (...) {
            showError(std::current_exception());
        }
    });

    // The window manager's close button still closes the window while the progress dialog
    // is open (Qt itself would ignore it, as for any modal dialog): the drop is cancelled.
    blockedClose_ = blockedCloseFilter(*this, [this] {
        if (!reading_) {
            return false;
        }
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return true;
    });
    if (blockedClose_) {
        QCoreApplication::instance()->installNativeEventFilter(blockedClose_.get());
    }

    FormCreate();
    // The size is set above; Qt delivers the resize event only when the window is shown,
    // and processFile may be called before that.
    FormResize();
}

TForm1::~TForm1() {
    // Stops the reading threads before anything they post to goes.
    reading_.reset();
    if (QCoreApplication* application = QCoreApplication::instance()) {
        if (blockedClose_) {
            application->removeNativeEventFilter(blockedClose_.get());
        }
        application->removeEventFilter(&appMessageFilter_);
    }
}

// The form keeps its size but can be maximised; maximised, the client area stays at the
// top left and the form's colour fills the rest.
void TForm1::placeComponents() {
    setMinimumSize(kFormWidth, kFormHeight);
    resize(kFormWidth, kFormHeight);
    move(kLeft, kTop);
    place(*clientArea_, "ClientArea", kBorderWidth, kBorderWidth, kClientWidth, kClientHeight);
    place(*edtDragFilesHere, "edtDragFilesHere", 8, 8, 121, 25);
    place(*doc, "doc", 144, 0, 545, 297);
    place(*Button1, "Button1", 32, 48, 75, 25);
    place(*Button2, "Button2", 32, 80, 75, 25);
    place(*Panel1, "Panel1", 0, 112, 137, 185);
    place(*Label1, "Label1", 8, 8, 38, 13);
    place(*cbDiskLabel, "cbDiskLabel", 8, 32, 97, 17);
    place(*cbDirList, "cbDirList", 8, 56, 97, 17);
    place(*cbNDOS, "cbNDOS", 8, 80, 121, 17);
}

// The layout is in fixed pixels, made for a narrow 8-point font. Where the system's sans is
// wider, the captions of the fixed-size controls are condensed just enough to show whole.
void TForm1::fitCaptions() {
    const std::initializer_list<QWidget*> captioned = {edtDragFilesHere, Button1, Button2,
                                                       Label1,           cbDiskLabel, cbDirList, cbNDOS};
    QFont captionFont = font();
    for (int stretch = 100; stretch >= kNarrowestStretch; stretch -= kStretchStep) {
        captionFont.setStretch(stretch);
        for (QWidget* control : captioned) {
            control->setFont(captionFont);
        }
        if (captionsFit()) {
            break;
        }
    }
    // The label sizes itself to its caption.
    Label1->resize(Label1->sizeHint().expandedTo(Label1->size()));
}

bool TForm1::captionsFit() const {
    return captionFits(*edtDragFilesHere, edtDragFilesHere->text()) && captionFits(*Button1, Button1->text()) &&
           captionFits(*Button2, Button2->text()) && captionFits(*cbDiskLabel, cbDiskLabel->text()) &&
           captionFits(*cbDirList, cbDirList->text()) && captionFits(*cbNDOS, cbNDOS->text());
}

void TForm1::FormCreate() {
    // The drop box is the one drop target for files; AppMessage sees every drag first.
    edtDragFilesHere->setAcceptDrops(true);
    QCoreApplication::instance()->installEventFilter(&appMessageFilter_);
}

void TForm1::FormResize() {
    if (!diskReader) {
        diskReader = std::make_unique<TADFlib>();
    }
}

// A drop still being read is cancelled: its threads stop after the image at hand and are
// joined here, so the program ends promptly and nothing more is appended.
void TForm1::FormClose() {
    if (reading_) {
        reading_.reset();
        endDrop();
    }
    diskReader.reset();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
    // Window managers that maximise only windows they may resize also let the user drag the
    // frame; the form then takes its own size back. Checked once the event loop has run, as
    // the maximised state may be reported after the size.
    if (!isMaximized() && !isFullScreen() && size() != QSize(kFormWidth, kFormHeight)) {
        QMetaObject::invokeMethod(this, &TForm1::keepNormalSize, Qt::QueuedConnection);
    }
}

void TForm1::keepNormalSize() {
    if (!isMaximized() && !isFullScreen()) {
        restoreSize(*this, QSize(kFormWidth, kFormHeight));
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    requestFixedFrame(*this);
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

void TForm1::customEvent(QEvent* event) {
    if (event->type() == ListingCatchUp::type()) {
        catchUpListing();
    }
    if (event->type() == ReportsWaiting::type()) {
        // Qt does not let exceptions pass through its code.
        try {
            scheduleTake();
        } catch (...) {
            showError(std::current_exception());
        }
    }
    QWidget::customEvent(event);
}

ReportOptions TForm1::reportOptions() const {
    return ReportOptions{cbDiskLabel->isChecked(), cbDirList->isChecked(), cbNDOS->isChecked()};
}

void TForm1::processFile(const std::string& path) {
    // A window shown again after FormClose has had no size notification yet.
    if (!diskReader) {
        diskReader = std::make_unique<TADFlib>();
    }
    appendReport(path, reportFile(*diskReader, path, reportOptions()));
}

void TForm1::appendReport(const std::string& path, const ReportLines& lines) {
    // The view follows new reports while it shows the end of the listing.
    const QScrollBar& scrollBar = *doc->verticalScrollBar();
    followEnd_ = followEnd_ || scrollBar.value() == scrollBar.maximum();
    {
        // The view catches up once the reports of a drop are in (ListingCatchUp): laying out
        // the end of the listing and scrolling after every file cost more than the reports.
        const QSignalBlocker quietLayout(doc->document()->documentLayout());
        listing::appendLines(*doc->document(), lines, path);
    }
    if (!catchUpPosted_) {
        catchUpPosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(ListingCatchUp::type()));
    }
}

// The size change that the layout was kept from announcing during the drop sets the scroll
// bar's range; then the view repaints and, if it was following, shows the end.
void TForm1::catchUpListing() {
    catchUpPosted_ = false;
    QAbstractTextDocumentLayout& layout = *doc->document()->documentLayout();
    emit layout.documentSizeChanged(layout.documentSize());
    doc->viewport()->update();
    if (followEnd_) {
        followEnd_ = false;
        QScrollBar& scrollBar = *doc->verticalScrollBar();
        scrollBar.setValue(scrollBar.maximum());
    }
}

std::vector<std::string> TForm1::localFiles(const QMimeData& data) {
    std::vector<std::string> files;
    if (!data.hasUrls()) {
        return files;
    }
    for (const QUrl& url : data.urls()) {
        if (url.scheme() != QLatin1String("file") || !isThisMachine(url.host()) || url.path().isEmpty()) {
            continue;
        }
        // The URL keeps percent-encoded bytes that are not UTF-8, so the name arrives byte for byte.
        const QByteArray name = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        files.emplace_back(name.constData(), static_cast<std::size_t>(name.size()));
    }
    return files;
}

void TForm1::AppMessage(QObject* target, QEvent* msg, bool& handled) {
    const QEvent::Type type = msg->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return;
    }
    // The platform delivers a drag to the window first, which passes it on to the widget
    // under the pointer; only the widgets' events are decided here.
    if (!target->isWidgetType()) {
        return;
    }
    auto& drag = static_cast<QDropEvent&>(*msg);
    if (target != edtDragFilesHere) {
        // Only the drop box takes files. A drag of plain text within the listing stays editing.
        if (drag.mimeData()->hasUrls()) {
            drag.ignore();
            handled = true;
        }
        return;
    }
    handled = true;
    // One drop at a time: another is refused, not queued, while one is read.
    if (reading_) {
        drag.ignore();
        return;
    }
    const Qt::DropAction action = readOnlyAction(drag.possibleActions());
    if (type == QEvent::DragMove) {
        // Qt sends moves only to the widget that took the drag on entering; the files were checked then.
        drag.setDropAction(action);
        drag.setAccepted(action != Qt::IgnoreAction && drag.mimeData()->hasUrls());
        return;
    }
    const std::vector<std::string> files = localFiles(*drag.mimeData());
    if (action == Qt::IgnoreAction || files.empty()) {
        drag.ignore();
        return;
    }
    drag.setDropAction(action);
    drag.accept();
    if (type == QEvent::Drop) {
        dropFiles(files);
    }
}

// The drop is read on threads of its own with the options in force now; its reports come to
// the window as ReportsWaiting events.
void TForm1::dropFiles(const std::vector<std::string>& files) {
    try {
        reading_ = std::make_unique<ui::DropReading>(files, reportOptions(), [this] {
            QCoreApplication::postEvent(this, new QEvent(ReportsWaiting::type()));
        });
    } catch (...) {
        // No thread to read on: shown once the drop is finished with the platform.
        const QString message = QString::fromStdString(ui::messageOf(std::current_exception()));
        QMetaObject::invokeMethod(this, [message] { showError(message); }, Qt::QueuedConnection);
        return;
    }
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    find_->setEnabled(false);
    progressDelay_.start();
}

// Takes the reports now, or once kTakeIntervalMs have passed since the last take.
void TForm1::scheduleTake() {
    if (!reading_ || nextTake_.isActive()) {
        return;
    }
    const qint64 since = lastTake_.isValid() ? lastTake_.elapsed() : kTakeIntervalMs;
    if (since >= kTakeIntervalMs) {
        takeWaitingReports();
    } else {
        nextTake_.start(static_cast<int>(kTakeIntervalMs - since));
    }
}

void TForm1::takeWaitingReports() {
    if (!reading_) {
        return;  // posted before the drop ended
    }
    lastTake_.start();
    QElapsedTimer appending;
    appending.start();
    for (;;) {
        const std::vector<ui::DropReport> reports = reading_->takeReports(kReportsAtOnce);
        for (const ui::DropReport& report : reports) {
            appendReport(report.path, report.lines);
        }
        if (reports.size() < kReportsAtOnce) {
            break;  // all taken: the reading tells again when there is more
        }
        if (appending.elapsed() >= kAppendingMs) {
            // The rest after a repaint (posted after the catch-up and the repaint it asks for).
            QCoreApplication::postEvent(this, new QEvent(ReportsWaiting::type()));
            break;
        }
    }
    if (reading_->finished()) {
        endDrop();
    } else {
        updateProgress();
    }
}

void TForm1::showProgress() {
    if (!reading_ || progress_) {
        return;
    }
    progress_ = new QProgressDialog(this);
    progress_->setObjectName(QStringLiteral("DropProgress"));
    progress_->setWindowTitle(applicationTitle());
    progress_->setWindowModality(Qt::WindowModal);
    // Shown and closed here, not by its own timing or on reaching the total.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setMinimumDuration(0);
    progress_->setCancelButtonText(QStringLiteral("Cancel"));
    // Its Cancel button, Escape and its close button all cancel.
    connect(progress_, &QProgressDialog::canceled, this, &TForm1::cancelDrop);
    connect(progress_, &QDialog::rejected, this, &TForm1::cancelDrop);
    updateProgress();
    progress_->show();
}

void TForm1::updateProgress() {
    if (!reading_ || !progress_) {
        return;
    }
    const ui::DropProgress now = reading_->progress();
    const QString path = QFontMetrics(progress_->font())
                             .elidedText(QFile::decodeName(QByteArray::fromStdString(now.currentPath)), Qt::ElideMiddle,
                                         kProgressPathWidth);
    QString text = now.imagesRead == 1 ? QStringLiteral("1 image read")
                                       : QStringLiteral("%1 images read").arg(now.imagesRead);
    if (now.total) {
        text += QStringLiteral(", %1 of %2 files").arg(now.filesRead).arg(*now.total);
    }
    progress_->setLabelText(text + QLatin1Char('\n') + path);
    if (now.total) {
        // The bar counts files; a busy bar until the folders are walked.
        progress_->setMaximum(static_cast<int>(std::min<std::size_t>(*now.total, INT_MAX)));
        progress_->setValue(static_cast<int>(std::min(now.filesRead, *now.total)));
    } else {
        progress_->setRange(0, 0);
    }
}

void TForm1::cancelDrop() {
    if (reading_) {
        reading_->cancel();
    }
}

// The reports so far stay. A dropped file that could not be read is shown as a failed drop of
// plain files always was; errors inside folders and archives in one box of their own.
void TForm1::endDrop() {
    const ui::DropSummary summary = reading_ ? reading_->summary() : ui::DropSummary{};
    reading_.reset();
    progressDelay_.stop();
    nextTake_.stop();
    lastTake_.invalidate();
    if (progress_) {
        disconnect(progress_, nullptr, this, nullptr);
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
    Button1->setEnabled(true);
    Button2->setEnabled(true);
    find_->setEnabled(true);
    if (const std::string inside = ui::insideErrorsText(summary); !inside.empty()) {
        showError(QString::fromStdString(inside));
    }
    if (summary.fileError) {
        showError(QString::fromStdString(*summary.fileError));
    }
}

// Made on first use, as it watches the file system while it exists; kept afterwards, so it
// opens where the last listing was saved.
QFileDialog& TForm1::saveDialog() {
    if (SaveDialog1 == nullptr) {
        SaveDialog1 = new QFileDialog(this);
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1->setNameFilter(QStringLiteral("Text Files (*.txt)"));
        SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
        SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
        SaveDialog1->selectFile(QStringLiteral("results.txt"));
    }
    return *SaveDialog1;
}

// Qt does not let exceptions pass through its code: a failed save is shown from here.
void TForm1::Button1Click() {
    try {
        saveList();
    } catch (...) {
        showError(std::current_exception());
    }
}

void TForm1::saveList() {
    QFileDialog& dialog = saveDialog();
    if (prompts_.exec(dialog) != QDialog::Accepted) {
        return;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) {
        return;
    }
    const QString path = QFileInfo(chosen.front()).absoluteFilePath();
    saveListing(path);
    QMessageBox saved(QMessageBox::NoIcon, applicationTitle(), QStringLiteral("File saved as ") + path,
                      QMessageBox::Ok, this);
    prompts_.exec(saved);
}

// The old file is replaced only by a whole listing that has reached the disk; a failed save
// leaves it as it was.
void TForm1::saveListing(const QString& path) const {
    const listing::SavedListing saved = listing::savedListing(*doc->document());
    const std::string_view bytes(saved.bytes.constData(), static_cast<std::size_t>(saved.bytes.size()));
    if (ui::writeFileReplacing(fileSystemPath(path), bytes)) {
        throw std::runtime_error(QStringLiteral("Cannot create file %1").arg(path).toStdString());
    }
}

void TForm1::Button2Click() { doc->clear(); }

// Each box's handler runs again for the changes made here; the interlock's result is then
// already in place, so nothing more changes.
void TForm1::keepOptionsConsistent(ui::OptionBox changed) {
    const ReportOptions options = ui::interlock(reportOptions(), changed);
    cbDiskLabel->setChecked(options.diskLabel);
    cbDirList->setChecked(options.dirList);
    cbNDOS->setChecked(options.ndosOnly);
}

void TForm1::cbNDOSClick() { keepOptionsConsistent(ui::OptionBox::NdosOnly); }
void TForm1::cbDiskLabelClick() { keepOptionsConsistent(ui::OptionBox::DiskLabel); }
void TForm1::cbDirListClick() { keepOptionsConsistent(ui::OptionBox::DirList); }

}  // namespace quarrow
