// quarrow-window-find: Find in a long listing of the Qt window. Builds the window (on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise), appends the report of every
// image in LIST, REPEAT times over (2,000 images 10 times make 20,000 reports), as a drop
// appends them, and then, for each TEXT: opens the Find dialog with Ctrl+F, types TEXT into
// its field a key at a time, each key updating the count of matches, and presses Enter for
// Find Next, then F3 and Shift+F3, a number of times each. Every key is one event handled to
// its end, whose time is taken from before it is sent to after it returns.
//
// It prints on standard error the listing's size and, for the count updates and the finds,
// the median and the slowest time; on standard output one line for scripts/bench:
// "count MEDIAN SLOWEST find MEDIAN SLOWEST" in milliseconds.
//
// usage: quarrow-window-find LIST REPEAT TEXT...
// Exit status 1 if LIST cannot be read, an image cannot be loaded or a text is not found.

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QtTest/QtTest>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "DragDrop.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFindsPerText = 40;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time this thread has had, in milliseconds: on a busy machine it shows how
// much of a key's time was the window's own work.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct KeyTime {
    double wallMs;
    double processorMs;
};

// One key, pressed and released at the widget with the keyboard, through Qt's key handling
// (shortcuts first) as QTest delivers it; returns how long it took.
KeyTime pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString()) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) {
        throw std::runtime_error("no widget has the keyboard");
    }
    const double processorStart = threadMilliseconds();
    const Clock::time_point start = Clock::now();
    if (text.isEmpty()) {
        QTest::keyClick(target, key, modifiers);
    } else {
        QTest::sendKeyEvent(QTest::Click, target, key, text, modifiers);
    }
    return KeyTime{millisecondsSince(start), threadMilliseconds() - processorStart};
}

struct Times {
    std::vector<double> wall;
    std::vector<double> processor;
    void add(const KeyTime& time) {
        wall.push_back(time.wallMs);
        processor.push_back(time.processorMs);
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double slowest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: quarrow-window-find LIST REPEAT TEXT...\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::vector<std::string> paths;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);) {
        if (!line.empty()) {
            paths.push_back(line);
        }
    }
    const int repeat = std::atoi(argv[2]);
    if (list.bad() || paths.empty() || repeat < 1) {
        std::fprintf(stderr, "quarrow-window-find: cannot read paths from %s\n", argv[1]);
        return 1;
    }

    QApplication application(argc, argv);
    quarrow::TForm1 form;
    form.show();
    QApplication::processEvents();
    auto* doc = form.findChild<QPlainTextEdit*>(QStringLiteral("doc"));
    if (doc == nullptr) {
        std::fprintf(stderr, "quarrow-window-find: the window has no listing named doc\n");
        return 1;
    }
    const Clock::time_point appendStart = Clock::now();
    try {
        for (int round = 0; round < repeat; ++round) {
            for (const std::string& path : paths) {
                form.processFile(path);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quarrow-window-find: %s\n", error.what());
        return 1;
    }
    QApplication::processEvents();
    const double appendMs = millisecondsSince(appendStart);

    Times counts;
    Times finds;
    try {
        form.activateWindow();
        QApplication::processEvents();
        for (int index = 3; index < argc; ++index) {
            const QString text = QString::fromLocal8Bit(argv[index]);
            doc->setFocus();
            doc->moveCursor(QTextCursor::Start);
            pressKey(Qt::Key_F, Qt::ControlModifier);
            QApplication::processEvents();
            auto* field = form.findChild<QLineEdit*>(QStringLiteral("findWhat"));
            if (field == nullptr || !field->isVisible()) {
                throw std::runtime_error("Ctrl+F did not open the Find dialog");
            }
            field->setFocus();
            field->selectAll();
            for (const QChar ch : text) {
                counts.add(pressKey(Qt::Key_unknown, Qt::NoModifier, QString(ch)));
            }
            const QString counted = form.findChild<QLabel*>(QStringLiteral("matchCount"))->text();
            for (int find = 0; find < kFindsPerText; ++find) {
                finds.add(pressKey(Qt::Key_Return));
            }
            if (doc->textCursor().selectedText().compare(text, Qt::CaseInsensitive) != 0) {
                throw std::runtime_error("Find Next did not select " + text.toStdString());
            }
            pressKey(Qt::Key_Escape);
            QApplication::processEvents();
            doc->setFocus();
            for (int find = 0; find < kFindsPerText / 2; ++find) {
                finds.add(pressKey(Qt::Key_F3));
                finds.add(pressKey(Qt::Key_F3, Qt::ShiftModifier));
            }
            std::fprintf(stderr, "\"%s\": %s\n", qPrintable(text), qPrintable(counted));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quarrow-window-find: %s\n", error.what());
        return 1;
    }
    const QString listing = doc->toPlainText();
    std::fprintf(stderr,
                 "%zu reports (%lld lines, %lld characters) appended in %.0f ms; count as typed: median %.1f ms, "
                 "slowest %.1f ms over %zu keys (processor time: median %.1f ms, most %.1f ms); Find Next, F3 and "
                 "Shift+F3: median %.1f ms, slowest %.1f ms over %zu finds (processor time: median %.1f ms, most "
                 "%.1f ms)\n",
                 paths.size() * static_cast<std::size_t>(repeat), static_cast<long long>(listing.count(u'\n')),
                 static_cast<long long>(listing.size()), appendMs, median(counts.wall), slowest(counts.wall),
                 counts.wall.size(), median(counts.processor), slowest(counts.processor), median(finds.wall),
                 slowest(finds.wall), finds.wall.size(), median(finds.processor), slowest(finds.processor));
    std::printf("count %.2f %.2f find %.2f %.2f\n", median(counts.wall), slowest(counts.wall), median(finds.wall),
                slowest(finds.wall));
    return 0;
}
