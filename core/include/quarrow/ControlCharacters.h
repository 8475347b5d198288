#pragma once
// Control characters: C0 (U+0000-U+001F), DEL (U+007F) and C1 (U+0080-U+009F). Names, labels
// and paths may hold any of them, but neither the window nor a terminal shows them as they
// are: the window would break its lines, and a terminal obeys them.

namespace quarrow {

inline bool isControlCharacter(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace quarrow
