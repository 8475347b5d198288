// Quarrow: lists the disk label and the files of AmigaDOS disk images dropped on its window.

#include "DragDrop.h"
#include "TApplication.h"

int main(int argc, char* argv[]) {
    quarrow::TApplication application(argc, argv);
    // Names the desktop entry, whose icon Wayland compositors show for the window.
    quarrow::TApplication::setDesktopFileName(QStringLiteral("io.github.quarrow.Quarrow"));
    quarrow::TForm1 Form1;
    Form1.show();
    return application.exec();
}
