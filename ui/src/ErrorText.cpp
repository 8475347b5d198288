/*
 * Builds the error boxes' texts: messages with a full stop, box titles from the program's path,
 * and the messages of caught exceptions.
 */
#include "quarrow/ui/ErrorText.h"

#include <stdexcept>

namespace quarrow::ui {

std::string withFullStop(std::string_view message) {
    std::string shown(message);
    // Compared as unsigned, so UTF-8 bytes above 0x7F sort above '.'; "Done!" ends in 0x21, which
    // is below '.', so it gets no stop.
    if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') {
        shown += '.';
    }
    return shown;
}

std::string titleOfProgram(std::string_view programFile) {
    const std::size_t folderEnd = programFile.find_last_of("/\\");
    std::string_view name = folderEnd == std::string_view::npos ? programFile : programFile.substr(folderEnd + 1);
    // With no dot, find gives npos and substr keeps the whole name.
    return std::string(name.substr(0, name.find('.')));
}

std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& raised) {
        return raised.what();
    } catch (...) {
        return "Unexpected error";
    }
}

}  // namespace quarrow::ui
