#pragma once
// The texts of the windows' error boxes.

#include <exception>
#include <string>
#include <string_view>

namespace quarrow::ui {

// The message as the error box shows it: a full stop is added unless the message is empty
// or its last character is a full stop or sorts below one ("File not found" -> "File not found.").
// Works on UTF-8: the last byte of a multi-byte character always sorts above a full stop.
std::string withFullStop(std::string_view message);

// The title of the program's message boxes: the program file's name, without its folder,
// up to its first full stop ("/usr/bin/quarrow.bin" -> "quarrow", "C:\\x\\quarrow.exe" -> "quarrow").
std::string titleOfProgram(std::string_view programFile);

// The message of the error that error holds: what() of a std::exception, else "Unexpected error".
std::string messageOf(const std::exception_ptr& error);

}  // namespace quarrow::ui
