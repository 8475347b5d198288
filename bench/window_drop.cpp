// quarrow-window-drop: the window's drop path, without a desktop. Builds the window (on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise), hands every path in LIST to
// processFile in order, as a drop of those image files is read, lets the window settle, and
// then reports on standard error how long the drop took, how many lines the listing holds,
// and the slowest of a few scrolls through the listing, each repainted at once.
// With --drop, the paths (files, folders, archives) are dropped on the drop box as one drag
// through Qt's drag events and read as the window reads any drop, off its thread; it then
// also reports the longest time between two repaints of the window while the drop was read.
//
// usage: quarrow-window-drop LIST      (LIST: one path a line)
//        quarrow-window-drop --drop PATH...
// Exit status 1 if LIST cannot be read or an image cannot be loaded.

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "DragDrop.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Watches every widget's paint events and keeps the longest time between two of them.
class RepaintGaps : public QObject {
public:
    explicit RepaintGaps(Clock::time_point start) : last_(start) {}
    double longestMs() const { return longestMs_; }
    // The time from the last repaint to now counts too.
    void end() { note(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            note();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void note() {
        longestMs_ = std::max(longestMs_, millisecondsSince(last_));
        last_ = Clock::now();
    }

    Clock::time_point last_;
    double longestMs_ = 0;
};

// Drags the paths onto the drop box as the platform delivers a drag: enter, move, drop.
bool dragOnto(quarrow::TForm1& form, const std::vector<std::string>& paths) {
    auto* dropBox = form.findChild<QLineEdit*>(QStringLiteral("edtDragFilesHere"));
    if (dropBox == nullptr || form.windowHandle() == nullptr) {
        return false;
    }
    QList<QUrl> urls;
    for (const std::string& path : paths) {
        urls.append(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
    }
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = dropBox->mapTo(&form, dropBox->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.windowHandle(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.windowHandle(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.windowHandle(), &drop);
    return drop.isAccepted();
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool dragged = argc >= 3 && std::string_view(argv[1]) == "--drop";
    if (argc != 2 && !dragged) {
        std::fprintf(stderr, "usage: quarrow-window-drop LIST\n       quarrow-window-drop --drop PATH...\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::vector<std::string> paths;
    if (dragged) {
        paths.assign(argv + 2, argv + argc);
    } else {
        std::ifstream list(argv[1]);
        for (std::string line; std::getline(list, line);) {
            if (!line.empty()) {
                paths.push_back(line);
            }
        }
        if (list.bad() || paths.empty()) {
            std::fprintf(stderr, "quarrow-window-drop: cannot read paths from %s\n", argv[1]);
            return 1;
        }
    }

    QApplication application(argc, argv);
    quarrow::TForm1 form;
    form.show();
    QApplication::processEvents();
    auto* doc = form.findChild<QPlainTextEdit*>(QStringLiteral("doc"));
    if (doc == nullptr) {
        std::fprintf(stderr, "quarrow-window-drop: the window has no listing named doc\n");
        return 1;
    }

    const Clock::time_point dropStart = Clock::now();
    RepaintGaps gaps(dropStart);
    if (dragged) {
        application.installEventFilter(&gaps);
        if (!dragOnto(form, paths)) {
            std::fprintf(stderr, "quarrow-window-drop: the drop box did not take the drop\n");
            return 1;
        }
        while (form.readingDrop()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        gaps.end();
        application.removeEventFilter(&gaps);
    } else {
        try {
            for (const std::string& path : paths) {
                form.processFile(path);
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "quarrow-window-drop: %s\n", error.what());
            return 1;
        }
    }
    // The drop is over once the window has handled what the reports queued (layout, paint).
    QApplication::processEvents();
    const double dropMs = millisecondsSince(dropStart);

    // Responsiveness afterwards: jump through the listing, repainting the view each time.
    QScrollBar& bar = *doc->verticalScrollBar();
    double slowestScrollMs = 0;
    for (const int eighths : {0, 4, 8, 1, 7, 2, 6, 3, 5, 0}) {
        const Clock::time_point start = Clock::now();
        bar.setValue(static_cast<int>(static_cast<long long>(bar.maximum()) * eighths / 8));
        doc->viewport()->repaint();
        slowestScrollMs = std::max(slowestScrollMs, millisecondsSince(start));
    }

    // Counted from the text, since a block of the document may hold several lines.
    const qsizetype lines = doc->toPlainText().count(QLatin1Char('\n'));
    if (dragged) {
        std::fprintf(stderr,
                     "%zu paths dropped in %.0f ms, %lld lines in the listing, longest gap between repaints %.1f ms, "
                     "slowest scroll and repaint %.1f ms\n",
                     paths.size(), dropMs, static_cast<long long>(lines), gaps.longestMs(), slowestScrollMs);
    } else {
        std::fprintf(stderr,
                     "%zu files dropped in %.0f ms, %lld lines in the listing, slowest scroll and repaint %.1f ms\n",
                     paths.size(), dropMs, static_cast<long long>(lines), slowestScrollMs);
    }
    return 0;
}
