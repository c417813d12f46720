// Value expressions: sums, products, signs, concatenations, literals, parameters and column
// references.
#include <charconv>
#include <cstdlib>
#include <optional>
#include <utility>

#include "engine/core/date_text.h"
#include "engine/core/errors.h"
#include "engine/core/number_text.h"
#include "engine/sql/expr/expr_node_arithmetic.h"
#include "engine/sql/expr/expr_node_const_field.h"
#include "engine/sql/expr/expr_node_date.h"
#include "engine/sql/expr/expr_node_string.h"
#include "engine/sql/parser/expression_parser.h"
#include "engine/sql/parser/nesting_depth.h"

namespace dud {
namespace {

TDUDExprNodePtr Constant(TDUDVariant value) { return std::make_unique<TDUDExprNodeConst>(std::move(value)); }

// INTEGER literals stay below this magnitude; larger ones are LARGEINT.
constexpr int64_t kLargestIntegerLiteral = 2147483647;

}  // namespace

// The bare keyword NULL is taken here before any other reading and becomes a NULL of type INTEGER,
// the same node that ValueExpression builds for it.
TDUDExprNodePtr TDUDExpressionParser::Value() {
  if (IsWord(rwNULL)) {
    Next();
    return Constant(TDUDVariant(bftInteger));
  }
  return ValueExpression();
}

// Tries the readings in a fixed order. A reading that fails calls Fail(start), which yields no
// node and puts the cursor back where that reading began, so the next reading sees the same
// tokens; this is how 1 + 'x' fails as a sum and is then read as a concatenation.
TDUDExprNodePtr TDUDExpressionParser::ValueExpression() {
  // Holds one nesting level for as long as this call runs. Parenthesized values read their
  // contents through here again, so each '(' around a value costs a level, and going past
  // kMaxNestingDepth raises 30995.
  TDUDNestingDepth depth(token_);
  if (TDUDExprNodePtr numeric = NumericExpression()) return numeric;
  if (TDUDExprNodePtr text = StringExpression()) return text;
  if (TDUDExprNodePtr date = DateExpression()) return date;
  if (TDUDExprNodePtr logical = LogicalConstant()) return logical;
  if (IsWord(rwNULL)) {
    Next();
    return Constant(TDUDVariant(bftInteger));
  }
  if (IsWord(rwMIMETOBIN)) return MimeToBin();
  return nullptr;
}

// Collects the terms of a sum into one flat addition node. The '-' signs are left in place for
// Factor, so a - b - c gives +(a, -(b), -(c)).
TDUDExprNodePtr TDUDExpressionParser::NumericExpression() {
  const int32_t start = Position();
  TDUDExprNodes terms;
  do {
    // A '-' stays for the term to read as its sign: a - b is a + (-b).
    if (IsSymbol("+") && !terms.empty()) Next();
    TDUDExprNodePtr term = Term();
    // A term that fails sends the whole sum back to its start; a quoted string is no numeric term,
    // so 1 + 'x' ends here.
    if (!term) return Fail(start);
    terms.push_back(std::move(term));
  } while (IsSymbol("+") || IsSymbol("-"));
  // 1 + 2 || 'x' is a concatenation, which the string alternative reads.
  if (IsSymbol("||")) return Fail(start);
  if (terms.size() == 1) return std::move(terms.front());
  return std::make_unique<TDUDExprNodeArithmetic>(ekAdd, std::move(terms));
}

TDUDExprNodePtr TDUDExpressionParser::Term() {
  const int32_t start = Position();
  TDUDExprNodePtr term = Factor();
  if (!term) return nullptr;
  TDUDChainLength chain;
  // Multiplication and division build a left-nested tree, so a / b * c gives *(/(a, b), c). Each
  // operator is one chain link, and the links are given back when this call returns.
  while (IsSymbol("*") || IsSymbol("/")) {
    chain.Lengthen(token_);
    const TDUDExprKind kind = IsSymbol("*") ? ekMultiply : ekDivide;
    Next();
    TDUDExprNodePtr factor = Factor();
    // A missing factor after '*' or '/' drops the tree built so far and rewinds to the term's
    // start.
    if (!factor) return Fail(start);
    term = std::make_unique<TDUDExprNodeArithmetic>(kind, MakeOperands(std::move(term), std::move(factor)));
  }
  return term;
}

TDUDExprNodePtr TDUDExpressionParser::Factor() {
  const int32_t start = Position();
  // Signs may repeat ("- - 5", "a - + b"): each minus negates once more, each sign a link of a
  // chain of nested nodes.
  TDUDChainLength chain;
  int negations = 0;
  while (IsSymbol("-") || IsSymbol("+")) {
    chain.Lengthen(token_);
    if (IsSymbol("-")) ++negations;
    Next();
  }
  TDUDExprNodePtr factor = Primary(true);
  if (!factor) return Fail(start);
  // Negations wrap the factor from the inside out, one node per minus: - - 5 counts 2 and gives
  // -(-(5)), while + - + a counts 1.
  for (; negations > 0; --negations)
    factor = std::make_unique<TDUDExprNodeArithmetic>(ekNegate, MakeOperands(std::move(factor)));
  return factor;
}

// Only Literal uses numeric. In a numeric context, quoted strings and non-numeric parameters are
// no primary, which lets the sum fail over to the string reading.
TDUDExprNodePtr TDUDExpressionParser::Primary(bool numeric) {
  if (TDUDExprNodePtr literal = Literal(numeric)) return literal;
  // A word followed by '(' is no column, so abs( goes on to AbsFunction while a bare abs is a
  // column.
  if (TDUDExprNodePtr column = ColumnReference()) return column;
  if (TDUDExprNodePtr abs = AbsFunction()) return abs;
  if (Is(tktReservedWord)) return PrimaryFunction();
  if (Is(tktLeftParenthesis)) return ParenthesizedValue();
  return nullptr;
}

TDUDExprNodePtr TDUDExpressionParser::ParenthesizedValue() {
  if (AtSubquery()) return Subquery(true);
  const int32_t start = Position();
  Next();
  TDUDExprNodePtr value = ValueExpression();
  // Contents that are no value expression rewind to before the '(' and yield no node; a value that
  // is not followed by ')' raises 30071.
  if (!value) return Fail(start);
  Expect(tktRightParenthesis, 30071, ")");
  return value;
}

TDUDExprNodePtr TDUDExpressionParser::StringExpression() {
  const int32_t start = Position();
  TDUDExprNodePtr first = StringPrimary();
  if (!first || !(IsSymbol("||") || IsSymbol("+"))) return first;
  TDUDExprNodes operands = MakeOperands(std::move(first));
  // '+' joins operands just as '||' does, so 1 + 2 || 'x' becomes one flat node with three
  // operands.
  while (IsSymbol("||") || IsSymbol("+")) {
    Next();
    TDUDExprNodePtr operand = StringPrimary();
    if (!operand) return Fail(start);
    operands.push_back(std::move(operand));
  }
  return std::make_unique<TDUDExprNodeStringFunction>(ekConcat, std::move(operands));
}

TDUDExprNodePtr TDUDExpressionParser::StringPrimary() {
  // Primary with numeric off comes first, so quoted strings and parameters of any type are taken
  // before the text functions. Anything none of these match goes to DateExpression, which may
  // yield nothing.
  if (TDUDExprNodePtr primary = Primary(false)) return primary;
  switch (token_.ReservedWord) {
    case rwUPPER:
    case rwLOWER:
    case rwTRIM:
    case rwLTRIM:
    case rwRTRIM:
      return TextFunction();
    case rwSUBSTRING:
      return Substring();
    case rwTOSTRING:
      return ToStringFunction();
    default:
      return DateExpression();
  }
}

TDUDExprNodePtr TDUDExpressionParser::DateExpression() {
  TDUDExprKind kind = ekNone;
  // NOW, SYSDATE and CURRENT_TIMESTAMP all give the same node; each keyword is stepped over alone,
  // with no parentheses read after it.
  switch (token_.ReservedWord) {
    case rwNOW:
    case rwSYSDATE:
    case rwCURRENT_TIMESTAMP:
      kind = ekNow;
      break;
    case rwCURRENT_DATE:
      kind = ekCurrentDate;
      break;
    case rwCURRENT_TIME:
      kind = ekCurrentTime;
      break;
    case rwTODATE:
      return ToDateFunction();
    default:
      // A parameter whose value has a date or time type is read as a constant; any other token
      // gives no node and leaves the cursor where it is.
      if (Is(tktParameter) && token_.ParamValue && IsDateTimeBaseType(token_.ParamValue->DataType()))
        return ParameterConstant();
      return nullptr;
  }
  Next();
  return std::make_unique<TDUDExprNodeDateFunction>(kind);
}

TDUDExprNodePtr TDUDExpressionParser::Literal(bool numeric) {
  switch (token_.TokenType) {
    case tktInt:
    case tktFloat:
      return NumberLiteral();
    case tktQuotedString: {
      if (numeric) return nullptr;
      TDUDVariant text(bftString);
      text.SetString(token_.Text);  // '' is a NULL STRING
      Next();
      return Constant(std::move(text));
    }
    case tktParameter:
      // In a numeric context a parameter of a non-numeric type is refused; one with no value at
      // all passes and becomes an INTEGER NULL.
      if (numeric && token_.ParamValue && !IsNumericBaseType(token_.ParamValue->DataType())) return nullptr;
      return ParameterConstant();
    case tktReservedWord:
      if (numeric || !(IsWord(rwDATE) || IsWord(rwTIME) || IsWord(rwTIMESTAMP))) return nullptr;
      return DateTimeLiteral();
    default:
      return nullptr;
  }
}

TDUDExprNodePtr TDUDExpressionParser::NumberLiteral() {
  const std::string& text = token_.Text;
  const char* const end = text.data() + text.size();
  TDUDVariant value;
  double real = 0;
  // An integer beyond 64 bits is no integer here: it is read as a float below.
  const std::optional<int64_t> integer = token_.TokenType == tktInt ? ParseIntegerText(text) : std::nullopt;
  if (integer) {
    // The bound is exclusive: 2147483646 stays INTEGER, while 2147483647 becomes LARGEINT.
    if (std::llabs(*integer) < kLargestIntegerLiteral) {
      value.SetInteger(static_cast<int32_t>(*integer));
    } else {
      value.SetLargeInt(*integer);
    }
  } else if (const auto read = std::from_chars(text.data(), end, real); read.ptr == end && read.ec == std::errc()) {
    value.SetFloat(real);  // also an integer beyond LARGEINT
  } else {
    FoundInstead(30972);
  }
  Next();
  return Constant(std::move(value));
}

TDUDExprNodePtr TDUDExpressionParser::DateTimeLiteral() {
  const int16_t word = token_.ReservedWord;
  Next();
  TDUDVariant value;
  // Each keyword wants quoted text in its fixed form. A missing string and a wrong form raise
  // their own codes, from 20283 to 20288, and the value is set only after the text has parsed.
  if (word == rwDATE) {
    if (!Is(tktQuotedString)) FoundInstead(20283);
    const std::optional<int32_t> day = ParseFixedDate(token_.Text);
    if (!day) RaiseError(20284, "YYYY-MM-DD", token_.Text, token_.Line, token_.Column);
    value.SetDate(*day);
  } else if (word == rwTIME) {
    if (!Is(tktQuotedString)) FoundInstead(20285);
    const std::optional<int32_t> time = ParseFixedTime(token_.Text);
    if (!time) RaiseError(20286, "HH:MM:SS", token_.Text, token_.Line, token_.Column);
    value.SetTime(*time);
  } else {
    if (!Is(tktQuotedString)) FoundInstead(20287);
    const std::optional<DateTimeStamp> stamp = ParseFixedDateTime(token_.Text);
    if (!stamp) RaiseError(20288, "YYYY-MM-DD HH:MM:SS", token_.Text, token_.Line, token_.Column);
    value.SetDateTime(*stamp);
  }
  Next();
  return Constant(std::move(value));
}

TDUDExprNodePtr TDUDExpressionParser::ParameterConstant() {
  // The parameter's value is copied into the node at parse time; a token that carries no value is
  // read as a NULL INTEGER.
  TDUDVariant value = token_.ParamValue ? *token_.ParamValue : TDUDVariant(bftInteger);
  // A NULL parameter is a NULL of its type; one without a type counts as INTEGER.
  if (value.IsNull()) value = TDUDVariant(value.DataType() == bftUnknown ? bftInteger : value.DataType());
  Next();
  return Constant(std::move(value));
}

TDUDExprNodePtr TDUDExpressionParser::ColumnReference() {
  // A reserved word never starts a column (date alone is the keyword, t.date a column), and a word
  // followed by '(' is a call.
  if (!IsName() || NextIs(tktLeftParenthesis)) return nullptr;
  std::string first = token_.Text;
  Next();
  if (!Is(tktDot)) return std::make_unique<TDUDExprNodeField>(std::string(), std::move(first));
  Next();
  // After the dot, the end of the text raises 30063 and anything but a name or reserved word
  // raises 30064; because a reserved word is allowed here, t.date is a column.
  if (AtEnd()) RaiseError(30063, token_.Line, token_.Column);
  if (!IsName() && !Is(tktReservedWord)) FoundInstead(30064);
  std::string column = token_.Text;
  Next();
  return std::make_unique<TDUDExprNodeField>(std::move(first), std::move(column));
}

}  // namespace dud
