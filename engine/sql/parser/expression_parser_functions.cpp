// The functions an expression can call: aggregates, string, date, mathematical and system
// functions, CAST and MIMETOBIN. Every name is a reserved word and every '(' and ')' is required;
// each missing symbol and each missing argument has a code of its own.
#include <utility>

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/sql/expr/expr_node_aggregate.h"
#include "engine/sql/expr/expr_node_arithmetic.h"
#include "engine/sql/expr/expr_node_blob.h"
#include "engine/sql/expr/expr_node_cast_case.h"
#include "engine/sql/expr/expr_node_const_field.h"
#include "engine/sql/expr/expr_node_date.h"
#include "engine/sql/expr/expr_node_string.h"
#include "engine/sql/expr/expr_node_system.h"
#include "engine/sql/parser/expression_parser.h"
#include "engine/sql/parser/sql_type_name.h"

namespace dud {
namespace {

// Pairs a function's reserved word with its node kind, for lookup by FindWord.
struct FunctionWord {
  int16_t word;
  TDUDExprKind kind;
};

// Aggregate takes the entry for the current word without checking it, so it is entered only at one
// of these words, as PrimaryFunction's cases guarantee.
constexpr FunctionWord kAggregates[] = {
    {rwCOUNT, ekCount}, {rwAVG, ekAvg}, {rwMAX, ekMax}, {rwMIN, ekMin}, {rwSUM, ekSum},
};

// TextFunction also takes its entry directly, so it must be entered only at one of these five
// words.
constexpr FunctionWord kTextFunctions[] = {
    {rwUPPER, ekUpper}, {rwLOWER, ekLower}, {rwTRIM, ekTrim}, {rwLTRIM, ekLTrim}, {rwRTRIM, ekRTrim},
};

// The functions of one argument that read it as a number.
constexpr FunctionWord kMathFunctions[] = {
    {rwDUD, ekDud},     {rwACOS, ekAcos}, {rwASIN, ekAsin}, {rwATAN, ekAtan}, {rwCEIL, ekCeil},
    {rwCOS, ekCos},     {rwEXP, ekExp},   {rwFLOOR, ekFloor}, {rwLOG, ekLog},   {rwRAND, ekRand},
    {rwROUND, ekRound}, {rwSIGN, ekSign}, {rwSIN, ekSin},     {rwSQR, ekSqr},   {rwSQRT, ekSqrt},
};

// Pairs the word naming a date or time part with the part EXTRACT reads.
struct ExtractWord {
  int16_t word;
  TDUDExtractPart part;
};

constexpr ExtractWord kExtractParts[] = {
    {rwYEAR, TDUDExtractPart::Year}, {rwMONTH, TDUDExtractPart::Month},   {rwDAY, TDUDExtractPart::Day},
    {rwHOUR, TDUDExtractPart::Hour}, {rwMINUTE, TDUDExtractPart::Minute}, {rwSECOND, TDUDExtractPart::Second},
};

// A linear search. It returns a null pointer of the entry's own pointer type so that both returns
// agree for the deduced return type.
template <class Table>
const auto* FindWord(const Table& table, int16_t word) {
  for (const auto& entry : table)
    if (entry.word == word) return &entry;
  return static_cast<decltype(&table[0])>(nullptr);
}

// The text of a reserved word, indexed by its number, used as the function name in error messages.
std::string_view WordText(int16_t word) { return kReservedWords[static_cast<size_t>(word)]; }

}  // namespace

// Dispatches on the reserved word at the current token. ROWNUM takes no parentheses: one step and
// a system node. Every other word goes to MathFunction, which gives nothing outside its table.
// ABS, the text functions and SUBSTRING are not reached from here.
TDUDExprNodePtr TDUDExpressionParser::PrimaryFunction() {
  switch (token_.ReservedWord) {
    case rwCOUNT:
    case rwAVG:
    case rwMAX:
    case rwMIN:
    case rwSUM:
      return Aggregate();
    case rwCOALESCE:
      return Coalesce();
    case rwCASE:
      return Case();
    case rwCAST:
      return Cast();
    case rwPOS:
    case rwPOSITION:
      return PositionFunction();
    case rwEXTRACT:
      return Extract();
    case rwLENGTH:
      return Length();
    case rwLASTAUTOINC:
      return LastAutoinc();
    case rwROWNUM:
      Next();
      return std::make_unique<TDUDExprNodeSystem>();
    case rwPOWER:
      return Power();
    default:
      return MathFunction();
  }
}

// COUNT(*) builds a count of all rows with no argument; '*' is accepted for COUNT alone, so SUM(*)
// fails in Argument with 30102. DISTINCT sets the flag, and an explicit ALL is stepped over as the
// default.
TDUDExprNodePtr TDUDExpressionParser::Aggregate() {
  const FunctionWord& function = *FindWord(kAggregates, token_.ReservedWord);
  Next();
  Expect(tktLeftParenthesis, 30074, "(");
  if (function.word == rwCOUNT && IsSymbol("*")) {
    Next();
    Expect(tktRightParenthesis, 30073, ")");
    return std::make_unique<TDUDExprNodeAggregated>(ekCountAll, nullptr);
  }
  // DISTINCT, or the default ALL written out.
  const bool distinct = IsWord(rwDISTINCT);
  if (distinct || IsWord(rwALL)) Next();
  TDUDExprNodePtr argument = Argument(30102, WordText(function.word));
  Expect(tktRightParenthesis, 30075, ")");
  return std::make_unique<TDUDExprNodeAggregated>(function.kind, std::move(argument), distinct);
}

// The argument is read with ValueExpression directly, and a missing one is 30092 with the function
// name and the token found.
TDUDExprNodePtr TDUDExpressionParser::TextFunction() {
  const FunctionWord& function = *FindWord(kTextFunctions, token_.ReservedWord);
  Next();
  Expect(tktLeftParenthesis, 30090, "(");
  TDUDExprNodePtr text = ValueExpression();
  if (!text) RaiseError(30092, WordText(function.word), token_.Text, token_.Line, token_.Column);
  Expect(tktRightParenthesis, 30091, ")");
  return std::make_unique<TDUDExprNodeStringFunction>(function.kind, MakeOperands(std::move(text)));
}

// Either separator fits either position, so SUBSTRING(s FROM 2 FOR 3), SUBSTRING(s, 2, 3) and
// SUBSTRING(s, 2 FOR 3) all build the same three operands. Without a length there are two
// operands.
TDUDExprNodePtr TDUDExpressionParser::Substring() {
  Next();
  Expect(tktLeftParenthesis, 30098, "(");
  TDUDExprNodes operands = MakeOperands(Argument(30099, "SUBSTRING"));
  if (!Is(tktComma) && !IsWord(rwFROM)) RaiseError(30100, ",' or 'from", token_.Text, token_.Line, token_.Column);
  Next();
  operands.push_back(Argument(30101, "SUBSTRING"));
  if (Is(tktComma) || IsWord(rwFOR)) {
    Next();
    operands.push_back(Argument(30960, "SUBSTRING"));
    Expect(tktRightParenthesis, 30104, ")");
  } else {
    Expect(tktRightParenthesis, 30103, ")' or ',' or 'FOR");
  }
  return std::make_unique<TDUDExprNodeStringFunction>(ekSubstring, std::move(operands));
}

// The pattern must be a quoted string token and is kept as text, not as an expression; anything
// else is 30096.
TDUDExprNodePtr TDUDExpressionParser::ToStringFunction() {
  Next();
  Expect(tktLeftParenthesis, 30093, "(");
  TDUDExprNodePtr value = Argument(30094, "TOSTRING");
  Expect(tktComma, 30095, ",");
  if (!Is(tktQuotedString)) FoundInstead(30096);
  const std::string pattern = token_.Text;
  Next();
  Expect(tktRightParenthesis, 30097, ")");
  return std::make_unique<TDUDExprNodeDateFunction>(ekToString, std::move(value), pattern);
}

// As with TOSTRING, the pattern must be a quoted string token, else 30109.
TDUDExprNodePtr TDUDExpressionParser::ToDateFunction() {
  Next();
  Expect(tktLeftParenthesis, 30105, "(");
  TDUDExprNodePtr text = Argument(30107, "ToDate");
  Expect(tktComma, 30106, ",");
  if (!Is(tktQuotedString)) FoundInstead(30109);
  const std::string pattern = token_.Text;
  Next();
  Expect(tktRightParenthesis, 30108, ")");
  return std::make_unique<TDUDExprNodeDateFunction>(ekToDate, std::move(text), pattern);
}

TDUDExprNodePtr TDUDExpressionParser::Length() {
  Next();
  Expect(tktLeftParenthesis, 30083, "(");
  TDUDExprNodePtr text = Argument(30085, "LENGTH");
  Expect(tktRightParenthesis, 30084, ")");
  return std::make_unique<TDUDExprNodeStringFunction>(ekLength, MakeOperands(std::move(text)));
}

// POS(a, b) and POSITION(a IN b) build the same node, and either separator is accepted after
// either word. The messages say POS for both.
TDUDExprNodePtr TDUDExpressionParser::PositionFunction() {
  Next();
  Expect(tktLeftParenthesis, 30078, "(");
  TDUDExprNodePtr part = Argument(30079, "POS");
  if (!Is(tktComma) && !IsWord(rwIN)) RaiseError(30080, ",' or 'IN", token_.Text, token_.Line, token_.Column);
  Next();
  TDUDExprNodePtr text = Argument(30081, "POS");
  Expect(tktRightParenthesis, 30082, ")");
  return std::make_unique<TDUDExprNodeStringFunction>(ekPos, MakeOperands(std::move(part), std::move(text)));
}

// The part must be one of the six words and the token must really be a reserved word. EXTRACT(YEAR
// FROM d) gives a date function reading the Year part of d.
TDUDExprNodePtr TDUDExpressionParser::Extract() {
  Next();
  Expect(tktLeftParenthesis, 20277, "(");
  const ExtractWord* part = FindWord(kExtractParts, token_.ReservedWord);
  if (part == nullptr || !Is(tktReservedWord))
    RaiseError(20279, "YEAR or MONTH or DAY or HOUR or MINUTE or SECOND", token_.Text, token_.Line, token_.Column);
  Next();
  ExpectWord(rwFROM, 20280, "FROM");
  TDUDExprNodePtr value = Argument(20281, "EXTRACT (... FROM ...)");
  Expect(tktRightParenthesis, 20282, ")");
  return std::make_unique<TDUDExprNodeDateFunction>(part->part, std::move(value));
}

// AS or ',' may stand before the type. The type's text is kept before reading, because
// ReadSQLTypeName moves the lexer on.
TDUDExprNodePtr TDUDExpressionParser::Cast() {
  Next();
  Expect(tktLeftParenthesis, 30076, "(");
  TDUDExprNodePtr value = Argument(30961, "CAST");
  if (!IsWord(rwAS) && !Is(tktComma)) RaiseError(30962, "AS", token_.Text, token_.Line, token_.Column);
  Next();
  std::string typeName = token_.Text;
  // Synonyms are looked up only inside a query whose context allows them.
  const TDUDSQLType written =
      ReadSQLTypeName(lexer_, query_ != nullptr && query_->TypeNameSynonyms, TDUDTypeUse::Cast);
  // When a row was found, the lexer was moved by ReadSQLTypeName itself, so token_ is refreshed
  // from it. Otherwise one token, the name, is stepped over.
  if (written.Row != nullptr) {
    // A synonym names the row it stands for; a name of the table stays as written, for messages.
    if (FindTypeName(typeName) == nullptr) typeName = written.Row->name;
    lexer_.GetCurrentToken(token_);
  } else {
    Next();
  }
  // An optional size: CAST(x AS VARCHAR(20)) reads 20, then expects the size's ')' and CAST's own
  // ')'.
  TDUDExprNodePtr size;
  if (Is(tktLeftParenthesis)) {
    Next();
    size = NumericExpression();
    if (!size) MissingArgument(30963, "CAST");
    Expect(tktRightParenthesis, 30964, ")");
  }
  Expect(tktRightParenthesis, 30465, ")");
  // The node looks the type up and refuses the names no value converts to (30077).
  return std::make_unique<TDUDExprNodeCast>(std::move(value), typeName, std::move(size));
}

// The function's token is kept so that 30969 points at LASTAUTOINC itself. That check comes only
// after the full syntax has been read.
TDUDExprNodePtr TDUDExpressionParser::LastAutoinc() {
  const TToken function = token_;
  Next();
  Expect(tktLeftParenthesis, 30086, "(");
  if (!IsName()) FoundInstead(30967);
  const std::string table = token_.Text;
  Next();
  const bool inMemory = IsWord(rwMEMORY);
  if (inMemory) Next();
  Expect(tktComma, 30334, ",");
  if (!IsName()) FoundInstead(30968);
  const std::string column = token_.Text;
  Next();
  Expect(tktRightParenthesis, 30089, ")");
  if (query_ == nullptr) RaiseError(30969, function.Line, function.Column);
  // The session and database names come from the query context; the table and column are taken as
  // written.
  return std::make_unique<TDUDExprNodeSystem>(query_->SessionName, query_->DatabaseName, table, column, inMemory);
}

// Gives nothing for a word outside the table, so PrimaryFunction's default gives nothing to its
// caller.
TDUDExprNodePtr TDUDExpressionParser::MathFunction() {
  const FunctionWord* function = FindWord(kMathFunctions, token_.ReservedWord);
  if (function == nullptr) return nullptr;
  return OneArgumentFunction(function->kind, WordText(function->word));
}

// ABS is a plain word matched ignoring ASCII case, and only when '(' follows, so a column named
// abs still reads as a column.
TDUDExprNodePtr TDUDExpressionParser::AbsFunction() {
  const bool abs = token_.TokenType == tktString && AsciiEqualIgnoringCase(token_.Text, "ABS");
  if (!abs || !NextIs(tktLeftParenthesis)) return nullptr;
  return OneArgumentFunction(ekDud, "ABS");
}

// Every one-argument function shares codes 20261 to 20263, with the name in the message, and
// builds an arithmetic node over its one operand.
TDUDExprNodePtr TDUDExpressionParser::OneArgumentFunction(TDUDExprKind kind, std::string_view name) {
  Next();
  Expect(tktLeftParenthesis, 20261, "(");
  TDUDExprNodePtr argument = Argument(20262, name);
  Expect(tktRightParenthesis, 20263, ")");
  return std::make_unique<TDUDExprNodeArithmetic>(kind, MakeOperands(std::move(argument)));
}

// Exactly two arguments. A missing ',' is 20267, which carries only the position.
TDUDExprNodePtr TDUDExpressionParser::Power() {
  Next();
  Expect(tktLeftParenthesis, 20264, "(");
  TDUDExprNodePtr base = Argument(20265, "POWER");
  if (!Is(tktComma)) RaiseError(20267, token_.Line, token_.Column);
  Next();
  TDUDExprNodePtr exponent = Argument(20268, "POWER");
  Expect(tktRightParenthesis, 20266, ")");
  return std::make_unique<TDUDExprNodeArithmetic>(ekPower, MakeOperands(std::move(base), std::move(exponent)));
}

// The argument must be a quoted string token. It is stored as a string constant beneath the blob
// node.
TDUDExprNodePtr TDUDExpressionParser::MimeToBin() {
  Next();
  Expect(tktLeftParenthesis, 30478, "(");
  if (!Is(tktQuotedString)) RaiseError(30480, "MimeToBin()", token_.Text, token_.Line, token_.Column);
  TDUDVariant text(bftString);
  text.SetString(token_.Text);
  Next();
  Expect(tktRightParenthesis, 30479, ")");
  return std::make_unique<TDUDExprNodeBlob>(std::make_unique<TDUDExprNodeConst>(std::move(text)));
}

}  // namespace dud
