// Quarrow: lists the disk label and the files of AmigaDOS disk images dropped on its window.

#include "DragDrop.h"
#include "TApplication.h"

int main(int argc, char* argv[]) {
    quarrow::TApplication application(argc, argv);
    quarrow::TForm1 Form1;
    Form1.show();
    return application.exec();
}
