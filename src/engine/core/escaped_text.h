#pragma once
// Text from outside (saved data, content, scripts, the system) shown as one
// readable line: what --dump-prefs prints for each entry and what every log
// line is made into before a sink sees it.
#include <cstddef>
#include <string>
#include <string_view>

namespace ym {

// Backslash, line breaks and other control bytes as \\, \n, \r, \t and \xHH
// (and '=' as \= when `escape_equals`), so the text reads back exactly and
// never spans lines.
std::string EscapeControlBytes(std::string_view text, bool escape_equals = false);

// A log line is at most this long: a 10 MB saved link logs a line, not 10 MB.
inline constexpr size_t kMaxLogLineBytes = 1024;

// `line` escaped, and cut after kMaxLogLineBytes with "... (N bytes in all)".
std::string OneLogLine(std::string_view line);

}  // namespace ym
