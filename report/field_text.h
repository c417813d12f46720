// The text a field-bound report control prints for the field's current value.
#pragma once

#include <string>
#include <string_view>

namespace db {
class TField;
}

namespace rep {

// Memo and BLOB fields give their text; without a mask, and for string fields, the field's display
// text; with a mask, numbers are formatted with it as a number pattern and dates and times as a
// date pattern. No field, a closed or empty dataset, or any failure while reading or formatting
// gives an empty text.
std::string FieldText(const db::TField* field, std::string_view mask);

}  // namespace rep
