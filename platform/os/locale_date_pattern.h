// Turns a locale's date or time pattern (the letters of the Unicode date field symbol table, as
// the locale data spells them) into the engine's date pattern words, so that one date formatter
// serves both SQL patterns and the locale's own formats.
#pragma once

#include <string>
#include <string_view>

namespace os {

// Years always become YYYY: the engine never writes a two-digit year, so a date's text reads
// back as the same date. Eras, time zones and fractions of a second are dropped together with
// the blank before them. Literal text that holds letters is quoted; the many kinds of blank that
// locale data uses become a plain space. The result is UTF-8.
std::string DatePatternWords(std::u16string_view localePattern);

}  // namespace os
