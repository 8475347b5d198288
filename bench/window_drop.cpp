// quarrow-window-drop: the window's drop path, without a desktop. Builds the window (on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise), hands every path in LIST to
// processFile in order, as a drop of those files would, lets the window settle, and then
// reports on standard error how long the drop took, how many lines the listing holds, and
// the slowest of a few scrolls through the listing, each repainted at once.
//
// usage: quarrow-window-drop LIST      (LIST: one path a line)
// Exit status 1 if LIST cannot be read or an image cannot be loaded.

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "DragDrop.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quarrow-window-drop LIST\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::vector<std::string> paths;
    {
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
    try {
        for (const std::string& path : paths) {
            form.processFile(path);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quarrow-window-drop: %s\n", error.what());
        return 1;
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
    std::fprintf(stderr, "%zu files dropped in %.0f ms, %lld lines in the listing, slowest scroll and repaint %.1f ms\n",
                 paths.size(), dropMs, static_cast<long long>(lines), slowestScrollMs);
    return 0;
}
