/*
 * Turns arbitrary bytes into text that stays on one line, byte by byte through one escaping helper
 * that both public functions share, the log variant adding a length cap.
 */
#include "engine/core/escaped_text.h"

#include <cstdio>

namespace ym {

namespace {

// Appends the escaped form of one byte.
void AppendEscaped(std::string& out, unsigned char c, bool escape_equals) {
    switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '=': out += escape_equals ? "\\=" : "="; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
    }
}

// '=' is absent here because OneLogLine leaves it bare; bytes from 0x80 up pass as well, so UTF-8
// text stays readable.
bool NeedsNoEscape(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    return true;
}

}  // namespace

std::string EscapeControlBytes(std::string_view text, bool escape_equals) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) AppendEscaped(out, c, escape_equals);
    return out;
}

std::string OneLogLine(std::string_view line) {
    if (line.size() <= kMaxLogLineBytes && NeedsNoEscape(line)) return std::string(line);
    std::string out;
    size_t used = 0;
    for (; used < line.size(); ++used) {
        const size_t before = out.size();
        AppendEscaped(out, static_cast<unsigned char>(line[used]), false);
        if (out.size() > kMaxLogLineBytes) {
            out.resize(before);  // never half an escape
            break;
        }
    }
    if (used == line.size()) return out;
    // Never half a UTF-8 character: back off over its continuation bytes.
    size_t cut = out.size();
    while (cut > 0 && (static_cast<unsigned char>(out[cut - 1]) & 0xC0) == 0x80) --cut;
    // The last character goes even when complete: for a tail of C3 A9 both bytes are dropped. With
    // no lead byte before the cut, the text keeps its full length.
    if (cut > 0 && static_cast<unsigned char>(out[cut - 1]) >= 0xC0) --cut;
    else cut = out.size();
    out.resize(cut);
    // Counts input bytes, not escaped ones: 600 newlines keep 512 escapes and report 600. This
    // suffix comes on top of kMaxLogLineBytes.
    out += "... (" + std::to_string(line.size()) + " bytes in all)";
    return out;
}

}  // namespace ym
