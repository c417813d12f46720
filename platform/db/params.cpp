/*
 * Keeps the parameters of SQL text, each with a name, a value and a data type, and turns ':name'
 * SQL into text with positional '?' marks. TParams owns each TParam through a unique_ptr, so the
 * references that Add, Items and ParamByName return stay valid while more parameters are added,
 * until Clear. A typed setter fixes a parameter's type; otherwise the first SetValue takes it from
 * the value. The As readers convert the stored Variant on every call.
 */
#include "platform/db/params.h"

#include <cstdint>
#include <type_traits>

#include "platform/db/errors.h"
#include "platform/db/names.h"
#include "platform/db/value_text.h"

namespace db {
namespace {

bool IsQuote(char c) { return c == '\'' || c == '"' || c == '`'; }

bool EndsName(char c) { return c == ' ' || c == ',' || c == ';' || c == ')' || c == '\r' || c == '\n' || c == '\t'; }

// Chooses a field type from the alternative the Variant holds. int8_t, uint8_t and int16_t all
// give ftSmallint, uint32_t and int64_t give ftLargeint, and any alternative not listed gives
// ftUnknown.
TFieldType TypeOf(const Variant& value) {
  return std::visit(
      [](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int16_t> || std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t>) {
          return ftSmallint;
        } else if constexpr (std::is_same_v<T, int32_t>) {
          return ftInteger;
        } else if constexpr (std::is_same_v<T, uint16_t>) {
          return ftWord;
        } else if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, int64_t>) {
          return ftLargeint;
        } else if constexpr (std::is_floating_point_v<T>) {
          return ftFloat;
        } else if constexpr (std::is_same_v<T, Currency>) {
          return ftCurrency;
        } else if constexpr (std::is_same_v<T, DateTime>) {
          return ftDateTime;
        } else if constexpr (std::is_same_v<T, bool>) {
          return ftBoolean;
        } else if constexpr (std::is_same_v<T, std::string>) {
          return ftString;
        } else if constexpr (std::is_same_v<T, std::u16string>) {
          return ftWideString;
        } else if constexpr (std::is_same_v<T, Bytes>) {
          return ftBlob;
        } else {
          return ftUnknown;
        }
      },
      value);
}

}  // namespace

void TParam::SetValue(const Variant& value) {
  // Only an untyped parameter infers its type: after SetAsString, SetValue(int64_t{5}) stores the
  // number but the type stays ftString.
  if (dataType_ == ftUnknown) dataType_ = TypeOf(value);
  value_ = value;
  bound_ = true;
}

void TParam::Clear() {
  // Only the value changes; the data type and Bound stay as they were.
  value_ = Null{};
}

void TParam::Assign(Variant value, TFieldType dataType) {
  dataType_ = dataType;
  value_ = std::move(value);
  bound_ = true;
}

int32_t TParam::AsInteger() const {
  // Reading through the 64-bit reader turns a null into 0 and lets the range be tested, so 2^40
  // throws.
  const int64_t value = AsLargeInt();
  if (value < INT32_MIN || value > INT32_MAX) throw EConvertError("Parameter '" + name_ + "' is out of the integer range");
  return static_cast<int32_t>(value);
}

int64_t TParam::AsLargeInt() const { return IsNull() ? 0 : VarToInt64(value_); }
double TParam::AsFloat() const { return IsNull() ? 0.0 : VarToDouble(value_); }
std::string TParam::AsString() const { return VarToString(value_); }
bool TParam::AsBoolean() const { return IsNull() ? false : VarToBool(value_); }

double TParam::AsDateTime() const {
  if (IsNull()) return 0.0;
  // Text is parsed as date-time text rather than converted as a number; other values go through
  // VarToDouble.
  if (const auto* text = std::get_if<std::string>(&value_)) {
    if (auto parsed = ParseDateTimeText(*text)) return *parsed;
    throw EConvertError("'" + *text + "' is not a valid date and time");
  }
  return VarToDouble(value_);
}

TParam& TParams::Add(std::string name, TParamType paramType) {
  items_.push_back(std::make_unique<TParam>(std::move(name), paramType));
  return *items_.back();
}

TParam& TParams::Items(int index) {
  if (index < 0 || index >= Count()) DatabaseError("Parameter index out of range (" + std::to_string(index) + ")");
  return *items_[index];
}

const TParam& TParams::Items(int index) const { return const_cast<TParams*>(this)->Items(index); }

TParam* TParams::FindParam(std::string_view name) const {
  for (const auto& item : items_) {
    // The first match wins, so a later namesake created by ParseSQL is never found by name.
    if (SameName(item->Name(), name)) return item.get();
  }
  return nullptr;
}

TParam& TParams::ParamByName(std::string_view name) const {
  TParam* param = FindParam(name);
  if (param == nullptr) DatabaseError("Parameter '" + std::string(name) + "' not found");
  return *param;
}

void TParams::AssignValues(const TParams& source) {
  for (const auto& from : source.items_) {
    if (TParam* to = FindParam(from->Name())) {
      // The type is set first so that SetValue keeps it instead of inferring one. Bound is copied
      // last because SetValue always sets it to true.
      to->SetDataType(from->DataType());
      to->SetValue(from->Value());
      to->SetBound(from->Bound());
    }
  }
}

std::string TParams::ParseSQL(std::string_view sql, bool createParams) {
  std::string out;
  out.reserve(sql.size());
  char quote = 0;  // the quote character of the quoted text we are in
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    // Inside quoted text every character is copied until the same quote comes again. 'it''s'
    // closes the quote and reopens it at once, which gives the same output.
    if (quote != 0) {
      if (c == quote) quote = 0;
      out += c;
      ++i;
      continue;
    }
    if (IsQuote(c)) {
      quote = c;
      out += c;
      ++i;
      continue;
    }
    if (c != ':') {
      out += c;
      ++i;
      continue;
    }
    // "::" gives one colon and both characters are skipped, so the second colon cannot start a
    // parameter.
    if (i + 1 < sql.size() && sql[i + 1] == ':') {
      out += ':';
      i += 2;
      continue;
    }
    size_t end = i + 1;
    std::string name;
    if (end < sql.size() && IsQuote(sql[end])) {
      const size_t close = sql.find(sql[end], end + 1);
      if (close == std::string_view::npos) {  // an unclosed quoted name: not a parameter
        out += c;
        ++i;
        continue;
      }
      name = std::string(sql.substr(end + 1, close - end - 1));
      end = close + 1;
    } else {
      while (end < sql.size() && !EndsName(sql[end])) ++end;
      name = std::string(sql.substr(i + 1, end - i - 1));
    }
    // A colon followed at once by an ending character, or by the end of the text, stays literal,
    // as in "a : b".
    if (name.empty()) {
      out += c;
      ++i;
      continue;
    }
    // There is no check for an existing name: each occurrence adds its own parameter, so ':x' and
    // ':X' give two.
    if (createParams) Add(std::move(name));
    out += '?';
    i = end;
  }
  return out;
}

}  // namespace db
