// Comparison of Windows-1252 strings in the engine locale's collation order, as the locale itself
// orders them, made cheap for index keys.
//
// Strings of printable ASCII characters only are compared through two weight tables per locale:
// the order of the characters ignoring case, and the order of the characters with case. Case-blind
// comparison orders two strings by their first weights (a prefix first); exact comparison does so
// and breaks ties by the second weights. The tables are derived from the locale's own comparison,
// and the model is checked against it on every string of up to two such characters and every
// string of three lower-case letters before it is used; a locale it does not fit (contractions,
// ignorable characters) is always compared by the locale. Other strings go to the locale without
// allocating for the conversion when they are short.
#pragma once

#include <string_view>

namespace dud {

// -1, 0 or 1, as os::EngineLocale().CompareAnsi(a, b, ignoreCase) gives.
int CompareAnsiCollated(std::string_view a, std::string_view b, bool ignoreCase);

// The same for the texts of two fields of `size` bytes: each ends at its first zero byte, or fills
// the field. Made for index keys: equal leading characters are passed over once, and the ends are
// only sought after the first difference.
int CompareAnsiCollatedFields(const char* a, const char* b, size_t size, bool ignoreCase);

}  // namespace dud
