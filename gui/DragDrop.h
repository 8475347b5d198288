#pragma once
// The Quarrow window: a drop box for disk image files, the listing of their reports, the
// report options, the Save List and Clear List commands, and Find in the listing.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "Prompts.h"
#include "quarrow/Report.h"
#include "quarrow/ui/OptionInterlock.h"

class QAbstractNativeEventFilter;
class QCheckBox;
class QDropEvent;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMimeData;
class QProgressDialog;
class QPushButton;

namespace quarrow {

namespace ui {
class DropReading;
}

class ListingEdit;
class ListingFind;
class TADFlib;
class TForm1;

// The application-wide hook: installed on the application, it shows the window every
// event before the event is dispatched (TForm1::AppMessage).
class AppMessageFilter : public QObject {
    Q_OBJECT

public:
    explicit AppMessageFilter(TForm1& form) : form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TForm1& form_;
};

class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Message boxes and the save dialog are run through prompts.
    explicit TForm1(Prompts& prompts = Prompts::standard(), QWidget* parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Reports one image file: path is the file's name as the system's bytes, shown as given.
    // The report is appended to the listing as one edit. An IoError from loading the file
    // passes through to the caller with nothing appended.
    void processFile(const std::string& path);

    // The application-wide hook. Takes drags of local files on the drop box, refuses drags
    // carrying URLs everywhere else, and sets handled to stop the event's dispatch.
    void AppMessage(QObject* target, QEvent* msg, bool& handled);

    // The reader: present from the first size notification until FormClose.
    const TADFlib* reader() const { return diskReader.get(); }

    // The paths of the local files a drag carries, in the drag's order, as file-name bytes.
    static std::vector<std::string> localFiles(const QMimeData& data);

    // A drop is being read: its reports are still coming, and drops, Save List, Clear List
    // and Find wait for it to end.
    bool readingDrop() const { return reading_ != nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;

private slots:
    void Button1Click();
    void Button2Click();
    void cbNDOSClick();
    void cbDiskLabelClick();
    void cbDirListClick();
    void keepNormalSize();

private:
    void FormCreate();
    void FormResize();
    void FormClose();
    void placeComponents();
    void fitCaptions();
    bool captionsFit() const;
    void dropFiles(const std::vector<std::string>& files);
    QFileDialog& saveDialog();
    void saveList();
    void saveListing(const QString& path) const;
    ReportOptions reportOptions() const;
    void keepOptionsConsistent(ui::OptionBox changed);
    void appendReport(const std::string& path, const ReportLines& lines);
    void catchUpListing();
    void scheduleTake();
    void takeWaitingReports();
    void showProgress();
    void updateProgress();
    void cancelDrop();
    void endDrop();

    // The client area, inside the form's border: the components' parent.
    QWidget* clientArea_;
    QLineEdit* edtDragFilesHere;
    ListingEdit* doc;
    QPushButton* Button1;
    QFileDialog* SaveDialog1;  // see saveDialog()
    QPushButton* Button2;
    QFrame* Panel1;
    QLabel* Label1;
    QCheckBox* cbDiskLabel;
    QCheckBox* cbDirList;
    QCheckBox* cbNDOS;
    ListingFind* find_;  // Ctrl+F, F3 and Shift+F3 in the listing
    std::unique_ptr<TADFlib> diskReader;

    // The drop being read, its progress dialog (shown once it has taken a while) and the
    // timer that shows it.
    std::unique_ptr<ui::DropReading> reading_;
    QPointer<QProgressDialog> progress_;
    QTimer progressDelay_;
    QTimer nextTake_;          // the next take of reports, when the last was a moment ago
    QElapsedTimer lastTake_;
    // Closing the window from its frame while the progress dialog blocks it.
    std::unique_ptr<QAbstractNativeEventFilter> blockedClose_;

    bool followEnd_ = false;      // the view showed the end when a report came in
    bool catchUpPosted_ = false;  // a ListingCatchUp event is on its way
    Prompts& prompts_;
    AppMessageFilter appMessageFilter_;
};

}  // namespace quarrow
