#pragma once
// What quarrow-list writes to a terminal. A terminal obeys the control characters it is sent:
// an archive's member named with ESC ] 0 ; ... BEL sets its title, ESC [ 2 J clears it, and a
// line feed forges report lines. So on a terminal the control characters of paths, names and
// labels (C0 but tab, DEL and C1) show as \xNN, two upper-case hex digits per byte, as the
// window shows them; the rest of the text is written as it is.

#include <string>
#include <string_view>

#include "quarrow/Report.h"

namespace quarrow::cli {

// Appends a disk's text, a name or a label: Latin-1 bytes, each control byte escaped.
void appendTerminalDiskText(std::string& out, std::string_view latin1);

// Appends a path: UTF-8 file-name bytes. A character is kept whole unless it is a control
// character (a C1 control is two bytes in UTF-8), whose bytes are escaped; so is each byte
// that is not part of valid UTF-8, which a terminal could not show, as the window does.
void appendTerminalPath(std::string& out, std::string_view path);

// Appends a report's lines, each followed by lineEnd. Lines equal to path are a path, every
// other line is disk text, as the window tells them apart.
void appendTerminalReport(std::string& out, const ReportLines& lines, std::string_view path,
                          std::string_view lineEnd);

}  // namespace quarrow::cli
