/*
 * The default Prompts runs each dialog with its own exec and is shared as one function-local
 * static instance.
 */
#include "Prompts.h"

#include <QDialog>

namespace quarrow {

int Prompts::exec(QDialog& dialog) { return dialog.exec(); }

Prompts& Prompts::standard() {
    static Prompts prompts;
    return prompts;
}

}  // namespace quarrow
