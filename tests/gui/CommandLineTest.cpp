// quarrow --version and --help answer on the terminal and open no window: without a display
// too, where the application object could not even be made.

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest/QtTest>
#include <algorithm>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "Process.h"

extern "C" char** environ;

using namespace quarrow::testing;

namespace {

// The test's environment without the variables named.
std::vector<std::string> environmentWithout(const std::vector<std::string>& names) {
    std::vector<std::string> kept;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry(*variable);
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            kept.push_back(entry);
        }
    }
    return kept;
}

// Long enough for the answer, far too short for a window that waits for its user.
constexpr const char* kPatience = "20";

}  // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void answersWithoutAWindow_data();
    void answersWithoutAWindow();
    void startsQuietlyWithoutARuntimeFolder();
};

void CommandLineTest::answersWithoutAWindow_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("display");  // offscreen stands for one; without, Qt finds none
    QTest::addColumn<QString>("answer");  // a pattern for the whole of stdout
    const QString version = QStringLiteral("quarrow [0-9]+\\.[0-9]+\\.[0-9]+\\n");
    const QString help = QStringLiteral("usage: quarrow [^\\n]*\\n[\\s\\S]*\\n  -h, --help +[^\\n]+\\n  --version +[^\\n]+\\n[\\s\\S]*");
    for (const bool display : {false, true}) {
        const char* where = display ? "with a display" : "without a display";
        QTest::addRow("--version %s", where) << "--version" << display << version;
        QTest::addRow("--help %s", where) << "--help" << display << help;
        QTest::addRow("-h %s", where) << "-h" << display << help;
    }
}

void CommandLineTest::answersWithoutAWindow() {
    QFETCH(QString, argument);
    QFETCH(bool, display);
    QFETCH(QString, answer);
    ProcessOptions options;
    options.environment = environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    if (display) {
        options.environment->push_back("QT_QPA_PLATFORM=offscreen");
    }

    const ProcessResult result = runProcess({"/usr/bin/timeout", kPatience, QUARROW_WINDOW_PATH, argument.toStdString()}, options);

    QCOMPARE(result.exitStatus, 0);  // timeout's 124 when a window opened
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(answer)).match(QString::fromStdString(result.out)).hasMatch(),
             result.out.c_str());
    QCOMPARE(QString::fromStdString(result.err), QString());
}

// Where XDG_RUNTIME_DIR is not set, as in root's sessions, Qt makes a runtime folder of its
// own in the temporary folder and warns that it did. The window starts and runs with nothing
// on the terminal, though Qt has made that folder (TMPDIR points at one of the test's own).
void CommandLineTest::startsQuietlyWithoutARuntimeFolder() {
    const QTemporaryDir temporary;
    QVERIFY(temporary.isValid());
    ProcessOptions options;
    options.environment = environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR", "TMPDIR"});
    options.environment->push_back("QT_QPA_PLATFORM=offscreen");
    options.environment->push_back("TMPDIR=" + temporary.path().toStdString());
    // The window runs until its runtime folder is there and a moment more, then is ended;
    // the folder's name comes on stdout, and what the window wrote on stderr on stderr.
    const char* script =
        "\"$0\" 2>\"$TMPDIR/window.err\" & window=$!\n"
        "for _ in $(seq 400); do ls -d \"$TMPDIR\"/runtime-* >/dev/null 2>&1 && break; sleep 0.05; done\n"
        "sleep 0.5\n"
        "{ kill $window && wait $window; } 2>/dev/null\n"  // without the shell's "Terminated"
        "ls -d \"$TMPDIR\"/runtime-*\n"
        "cat \"$TMPDIR/window.err\" >&2\n";

    const ProcessResult result = runProcess({"/bin/sh", "-c", script, QUARROW_WINDOW_PATH}, options);

    QVERIFY2(result.out.find(temporary.path().toStdString() + "/runtime-") == 0,
             ("Qt made no runtime folder; stderr: " + result.err).c_str());
    QCOMPARE(QString::fromStdString(result.err), QString());
}

QUARROW_GUI_TEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
