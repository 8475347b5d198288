#pragma once
// What becomes of Qt's own messages in the window program.

namespace quarrow {

// Keeps Qt's warning that XDG_RUNTIME_DIR is not set from reaching the terminal. Sessions of
// root often lack the variable; Qt then makes a private folder of its own in the temporary
// folder, which serves, and says so on every start. Every other message goes on to the
// handler installed before. Call it before the application object is made.
void quietenRuntimeDirWarning();

}  // namespace quarrow
