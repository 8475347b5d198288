// Quarrow: lists the disk label and the files of AmigaDOS disk images dropped on its window.

#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

#include "DragDrop.h"
#include "QtMessages.h"
#include "TApplication.h"

namespace {

constexpr const char* kHelp =
    "usage: quarrow [Qt options]\n"
    "Opens a window that lists the label and the files of the AmigaDOS disk images (ADF)\n"
    "dropped on it; Save List writes the listing to a text file.\n"
    "\n"
    "  -h, --help   show this help\n"
    "  --version    show the version\n"
    "\n"
    "Qt's own options, such as -platform NAME, are taken too.\n"
    "quarrow-list lists disk images without a window.\n";

// --help and --version are answered on the terminal and end the program before the
// application object exists, which would need a display.
std::optional<int> answerWithoutWindow(std::span<char* const> arguments) {
    for (const std::string_view argument : arguments) {
        if (argument == "--version") {
            return std::puts("quarrow " QUARROW_VERSION) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
        }
        if (argument == "--help" || argument == "-h") {
            return std::fputs(kHelp, stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> answered = answerWithoutWindow(std::span(argv, static_cast<std::size_t>(argc)).subspan(1))) {
        return *answered;
    }
    quarrow::quietenRuntimeDirWarning();
    quarrow::TApplication application(argc, argv);
    // Names the desktop entry, whose icon Wayland compositors show for the window.
    quarrow::TApplication::setDesktopFileName(QStringLiteral("io.github.quarrow.Quarrow"));
    quarrow::TForm1 Form1;
    Form1.show();
    return application.exec();
}
