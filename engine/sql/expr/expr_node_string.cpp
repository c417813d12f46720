/*
 * Evaluates the string functions CONCAT, UPPER, LOWER, TRIM, LTRIM, RTRIM, LENGTH, POS and
 * SUBSTRING. GetValue switches on the node's kind, and a helper reads the operands through
 * ValueOf, converts non-strings to text with AsText and writes result_. The returned reference
 * points at result_, which the next GetValue overwrites. Wide and 8-bit text are handled apart,
 * and a result is wide when its input text is wide.
 */
#include "engine/sql/expr/expr_node_string.h"

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/errors.h"
#include "platform/os/locale.h"

namespace dud {
namespace {

// The value itself when it is a string, else converted to STRING.
TDUDVariant AsText(const TDUDVariant& value) {
  // A string is copied as it is, keeping its wide or 8-bit type, so only non-strings are
  // converted.
  return IsStringBaseType(value.DataType()) ? TDUDVariant(value) : value.ConvertedTo(bftString);
}

// Strips every character whose code is at most ' ', which covers tabs, newlines and other
// controls. The unsigned cast keeps 8-bit bytes of 0x80 and above from reading as negative and
// being stripped as whitespace.
template <class Text>
Text Trimmed(Text text, bool leading, bool trailing) {
  using Char = typename Text::value_type;
  size_t begin = 0, end = text.size();
  if (leading)
    while (begin < end && static_cast<std::make_unsigned_t<Char>>(text[begin]) <= ' ') ++begin;
  if (trailing)
    while (end > begin && static_cast<std::make_unsigned_t<Char>>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

template <class Text>
Text Mapped(TDUDExprKind kind, const Text& text) {
  // 8-bit text uses the locale's Ansi mappings, and every other Text type uses the wide ones.
  const os::Locale& locale = os::EngineLocale();
  switch (kind) {
    case ekUpper:
      if constexpr (std::is_same_v<Text, std::string>)
        return locale.UpperAnsi(text);
      else
        return locale.Upper(text);
    case ekLower:
      if constexpr (std::is_same_v<Text, std::string>)
        return locale.LowerAnsi(text);
      else
        return locale.Lower(text);
    case ekTrim:
      return Trimmed(text, true, true);
    case ekLTrim:
      return Trimmed(text, true, false);
    // Only ekRTrim reaches here from MapText.
    default:
      return Trimmed(text, false, true);
  }
}

// Positions start .. start + length - 1 (counted from 1) of a text of `size` characters, as an
// offset and a count inside it.
std::pair<size_t, size_t> SubstringSpan(int64_t size, int64_t start, std::optional<int64_t> length) {
  // Start 0, length 2 on size 3: first = 1 and end = min(4, 2) = 2, giving offset 0, count 1.
  // Start 2, length 9: end = min(4, 11) = 4, giving {1, 2}. Start 5 is past the end and gives {0,
  // 0}. A negative length counts as 0.
  const int64_t first = std::max<int64_t>(start, 1);
  const int64_t end = length ? std::min(size + 1, start + std::max<int64_t>(*length, 0)) : size + 1;
  if (first > size || end <= first) return {0, 0};
  return {static_cast<size_t>(first - 1), static_cast<size_t>(end - first)};
}

}  // namespace

TDUDExprNodeStringFunction::TDUDExprNodeStringFunction(TDUDExprKind kind, TDUDExprNodes operands)
    : TDUDExprNode(kind, std::move(operands)) {}

const TDUDVariant& TDUDExprNodeStringFunction::GetValue() {
  switch (Kind()) {
    case ekConcat:
      Concatenate();
      break;
    case ekUpper:
    case ekLower:
    case ekTrim:
    case ekLTrim:
    case ekRTrim:
      MapText();
      break;
    case ekLength: {
      const TDUDVariant& text = ValueOf(0);
      result_ = TDUDVariant(bftInteger);
      // A NULL counts as length 0, and a number is measured as text: -12 gives 3.
      result_.SetInteger(text.IsNull() ? 0 : AsText(text).StringLength());
      break;
    }
    case ekPos:
      Position();
      break;
    case ekSubstring:
      Substring();
      break;
    default:
      RaiseError(30131, ExprKindName(Kind()));
  }
  return result_;
}

// Every operand is read as text first, so that a NULL start never turns the rest into arithmetic.
void TDUDExprNodeStringFunction::Concatenate() {
  TDUDVariant text = AsText(ValueOf(0));
  for (int i = 1; i < OperandCount(); ++i) {
    const TDUDVariant& next = ValueOf(i);
    // NULL operands are skipped. Until one is not NULL, that operand's text becomes the start, so
    // NULL,1,NULL,2 gives "12".
    if (next.IsNull()) continue;
    if (text.IsNull()) {
      text = AsText(next);
    } else {
      text.Add(AsText(next));
    }
  }
  result_ = std::move(text);
}

void TDUDExprNodeStringFunction::MapText() {
  const TDUDVariant text = AsText(ValueOf(0));
  const bool wide = IsWideStringBaseType(text.DataType());
  // The result keeps the operand's width and stays a typed NULL when the operand is NULL.
  result_ = TDUDVariant(wide ? bftWideString : bftString);
  if (text.IsNull()) return;
  if (wide) {
    result_.SetWideString(Mapped(Kind(), text.AsWideString()));
  } else {
    result_.SetAnsiString(Mapped(Kind(), text.AsAnsiString()));
  }
}

void TDUDExprNodeStringFunction::Position() {
  const TDUDVariant& sub = ValueOf(0);
  const TDUDVariant& text = ValueOf(1);
  size_t found = std::string::npos;
  if (!sub.IsNull() && !text.IsNull()) {
    const TDUDVariant a = AsText(sub), b = AsText(text);
    // If either side is wide, both are compared as wide text, and the position then counts UTF-16
    // units: "b" in "aΩb" is 3.
    if (IsWideStringBaseType(a.DataType()) || IsWideStringBaseType(b.DataType())) {
      found = b.AsWideString().find(a.AsWideString());
    } else {
      found = b.AsAnsiString().find(a.AsAnsiString());
    }
  }
  result_ = TDUDVariant(bftInteger);
  // The position is counted from 1, and a miss or a NULL operand gives 0.
  result_.SetInteger(found == std::string::npos ? 0 : static_cast<int32_t>(found) + 1);
}

void TDUDExprNodeStringFunction::Substring() {
  const TDUDVariant text = AsText(ValueOf(0));
  const TDUDVariant& start = ValueOf(1);
  const bool hasLength = OperandCount() > 2;
  const TDUDBaseFieldType type = IsWideStringBaseType(text.DataType()) ? bftWideString : bftString;
  result_ = TDUDVariant(type);
  // Any NULL operand, the length included when present, leaves a NULL of the text's width.
  if (text.IsNull() || start.IsNull() || (hasLength && ValueOf(2).IsNull())) return;
  const std::optional<int64_t> length =
      hasLength ? std::optional<int64_t>(ValueOf(2).AsLargeInt()) : std::nullopt;
  if (type == bftWideString) {
    const std::u16string whole = text.AsWideString();
    const auto [offset, count] =
        SubstringSpan(static_cast<int64_t>(whole.size()), start.AsLargeInt(), length);
    result_.SetWideString(std::u16string_view(whole).substr(offset, count));
  } else {
    const std::string whole = text.AsAnsiString();
    const auto [offset, count] =
        SubstringSpan(static_cast<int64_t>(whole.size()), start.AsLargeInt(), length);
    result_.SetAnsiString(std::string_view(whole).substr(offset, count));
  }
}

TDUDAdvancedFieldType TDUDExprNodeStringFunction::GetDataType() const {
  if (Kind() == ekLength || Kind() == ekPos) return aftInteger;
  // Each operand's type once: asking twice would double the work at every level of nesting.
  for (int i = 0; i < OperandCount(); ++i) {
    const TDUDBaseFieldType type = OperandBaseType(i);
    if (IsWideStringBaseType(type) || type == bftWideMemo) return aftWideString;
  }
  return aftString;
}

int32_t TDUDExprNodeStringFunction::GetDataSize() const {
  // CONCAT takes the base node's size (3 + 4 = 7 in the tests). LENGTH and POS declare 0, and the
  // other functions declare the size of their first operand.
  switch (Kind()) {
    case ekConcat:
      return TDUDExprNode::GetDataSize();
    case ekLength:
    case ekPos:
      return 0;
    default:
      return Operand(0).GetDataSize();
  }
}

}  // namespace dud
