/*
 * Reads and writes a field's value through its dataset. Each read goes through Value, which yields
 * the value under validation while OnValidate runs, null without a dataset, and otherwise the
 * dataset's value for this field. Each write goes through SetValue, which converts non-null values
 * with the subclass's ToStored and passes them to the dataset. The typed getters turn null into 0,
 * 0.0, false or empty text. The text forms rely on the virtual FormatText and ParseText; by
 * default these give the Variant's plain text and keep assigned text as a string.
 */
#include "platform/db/field.h"

#include <limits>

#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/value_text.h"

namespace db {
namespace {

// For example, 3000000000 exceeds int32 and throws EConvertError naming the field's DisplayLabel.
int32_t Int32Of(int64_t value, const TField& field) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    throw EConvertError("Value of field '" + field.DisplayLabel() + "' is out of the integer range");
  }
  return static_cast<int32_t>(value);
}

}  // namespace

bool TField::CanModify() const {
  // Lookup fields are never writable, whatever the dataset allows.
  return !readOnly_ && fieldKind_ != fkLookup && dataSet_ != nullptr && dataSet_->CanModify();
}

Variant TField::Value() const {
  if (validating_ != nullptr) return *validating_;
  if (dataSet_ == nullptr) return Null{};
  return dataSet_->GetFieldValue(*this);
}

bool TField::IsNull() const { return VarIsNull(Value()); }

void TField::SetValue(const Variant& value) {
  if (dataSet_ == nullptr) DatabaseError("Field '" + fieldName_ + "' has no dataset");
  dataSet_->SetFieldValue(*this, VarIsNull(value) ? Variant(Null{}) : ToStored(value));
}

std::string TField::AsString() const {
  const Variant value = Value();
  return VarIsNull(value) ? std::string() : FormatText(value, false);
}

void TField::SetAsString(std::string_view text) {
  // Empty text clears a non-text field, so an integer field given "" becomes null, while text
  // types store "".
  if (text.empty() && dataType_ != ftString && dataType_ != ftFixedChar && dataType_ != ftWideString &&
      dataType_ != ftMemo && dataType_ != ftFmtMemo) {
    Clear();
    return;
  }
  SetValue(ParseText(text));
}

std::string TField::DisplayText() const {
  const Variant value = Value();
  return VarIsNull(value) ? std::string() : FormatText(value, true);
}

int32_t TField::AsInteger() const { return Int32Of(AsLargeInt(), *this); }

int64_t TField::AsLargeInt() const {
  const Variant value = Value();
  return VarIsNull(value) ? 0 : VarToInt64(value);
}

double TField::AsFloat() const {
  const Variant value = Value();
  return VarIsNull(value) ? 0.0 : VarToDouble(value);
}

double TField::AsCurrency() const { return AsFloat(); }

bool TField::AsBoolean() const {
  const Variant value = Value();
  return VarIsNull(value) ? false : VarToBool(value);
}

double TField::AsDateTime() const {
  const Variant value = Value();
  if (VarIsNull(value)) return 0.0;
  // Text values are parsed, and unparsable text throws EConvertError; other values are read as a
  // day count.
  if (std::holds_alternative<std::string>(value) || std::holds_alternative<std::u16string>(value)) {
    const std::string text = VarToString(value);
    if (auto parsed = ParseDateTimeText(text)) return *parsed;
    throw EConvertError("'" + text + "' is not a valid date and time");
  }
  return VarToDouble(value);
}

std::string TField::FormatText(const Variant& value, bool) const { return VarToString(value); }

Variant TField::ParseText(std::string_view text) const { return std::string(text); }

}  // namespace db
