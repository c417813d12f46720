/*
 * Reads the expression text recursively and appends elements to a TRepFiFo in prefix order: an
 * operator comes before its two operands, NOT before its operand, and a function before its
 * arguments and an argument-end marker. At each precedence level the text splits at the first
 * operator that TopLevel marks as outside quotes, brackets and parentheses. Mirrored rewrites the
 * right side of '-' and '/' so that this right-leaning split keeps left-to-right order. TParser
 * walks Relational, Binary and Factor, and one shared depth counter turns runaway nesting into an
 * error element. Names resolve through the function library, the scope's datasets and then its
 * environments.
 */
#include "report/evaluator_parser.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/text.h"
#include "platform/db/dataset.h"
#include "report/evaluator_elements.h"
#include "report/evaluator_environment.h"
#include "report/function_library.h"

namespace rep {
namespace {

// Deeper texts (nested parentheses, very long operator chains) become an error element instead of
// exhausting the stack while they are read or evaluated.
constexpr int kMaxDepth = 400;

// Only space, tab, carriage return and line feed count as blanks, both for trimming and for the
// blanks an additive or multiplicative operator needs on each side.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// For each character: does it stand outside quotes, square brackets and parentheses? The
// delimiters themselves do not. Quotes inside square brackets belong to the field name.
std::vector<bool> TopLevel(std::string_view text) {
  std::vector<bool> top(text.size(), false);
  bool quoted = false;
  int brackets = 0;
  int parentheses = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Inside a quote the next quote ends it, so a doubled quote in a string closes the quote and
    // opens it again; the quote marks themselves never count as top level.
    if (quoted) {
      quoted = c != '\'';
    } else if (brackets > 0) {
      if (c == '[') ++brackets;
      if (c == ']') --brackets;
    } else if (c == '\'') {
      quoted = true;
    } else if (c == '[') {
      ++brackets;
    } else if (c == '(') {
      ++parentheses;
    } else if (c == ')') {
      // A closing parenthesis with no open one is skipped rather than driving the count negative.
      if (parentheses > 0) --parentheses;
    } else {
      // E.g. in "(1 + 2) * 3" only " * 3" is marked, so the '+' inside the parentheses can never
      // split the text.
      top[i] = parentheses == 0;
    }
  }
  return top;
}

bool WordAt(std::string_view text, std::size_t i, std::string_view word) {
  // The bounds check comes first, so a word near the end never reads past the text; no word
  // boundary is checked after the match.
  if (i + word.size() > text.size()) return false;
  return dud::AsciiEqualIgnoringCase(text.substr(i, word.size()), word);
}

// Where an operator starts, how many characters it covers (1 for a symbol, 2 for or, <=, <> and
// >=, 3 for and), and which operator it is.
struct TSplit {
  std::size_t at;
  std::size_t length;
  TRepEvOperator op;
};

// A binary operator of the additive or multiplicative level at `i`: a symbol or word with a blank
// before and after it, neither at the text's first nor at its last character.
std::optional<TSplit> BlankedOperatorAt(std::string_view text, std::size_t i, bool additive) {
  // Needing a blank just before the operator keeps "10-2" and a name like A-B from splitting; with
  // blankAfter it also keeps the second minus of "5 - -3" from splitting.
  if (i == 0 || !IsBlank(text[i - 1])) return std::nullopt;
  const auto blankAfter = [&](std::size_t length) { return i + length < text.size() && IsBlank(text[i + length]); };
  const char c = text[i];
  if (additive) {
    if (c == '+' && blankAfter(1)) return TSplit{i, 1, TRepEvOperator::Add};
    if (c == '-' && blankAfter(1)) return TSplit{i, 1, TRepEvOperator::Subtract};
    // The blanks needed on both sides keep the letters inside a name such as ORDER from being read
    // as the word.
    if (WordAt(text, i, "or") && blankAfter(2)) return TSplit{i, 2, TRepEvOperator::Or};
  } else {
    if (c == '*' && blankAfter(1)) return TSplit{i, 1, TRepEvOperator::Multiply};
    if (c == '/' && blankAfter(1)) return TSplit{i, 1, TRepEvOperator::Divide};
    if (WordAt(text, i, "and") && blankAfter(3)) return TSplit{i, 3, TRepEvOperator::And};
  }
  return std::nullopt;
}

std::optional<TSplit> RelationalOperatorAt(std::string_view text, std::size_t i) {
  // Relational operators need no blanks, but the first and last characters are excluded. A
  // two-character operator is recognised at its first character, so "a<=b" gives LessOrEqual and
  // never Less followed by "=b".
  if (i == 0 || i + 1 >= text.size()) return std::nullopt;
  const char next = text[i + 1];
  switch (text[i]) {
    case '<':
      if (next == '=') return TSplit{i, 2, TRepEvOperator::LessOrEqual};
      if (next == '>') return TSplit{i, 2, TRepEvOperator::NotEqual};
      return TSplit{i, 1, TRepEvOperator::Less};
    case '>':
      if (next == '=') return TSplit{i, 2, TRepEvOperator::GreaterOrEqual};
      return TSplit{i, 1, TRepEvOperator::Greater};
    case '=':
      return TSplit{i, 1, TRepEvOperator::Equal};
    default:
      return std::nullopt;
  }
}

enum class TLevel { Additive, Multiplicative };

std::optional<TSplit> FirstSplit(std::string_view text, const std::vector<bool>& top, TLevel level) {
  // Returns the leftmost match, which makes these operators group to the right; Mirrored undoes
  // that for - and /. The scan stops before the last character because an operator needs a blank
  // after it.
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (!top[i]) continue;
    if (auto split = BlankedOperatorAt(text, i, level == TLevel::Additive)) return split;
  }
  return std::nullopt;
}

// The right side of a '-' or '/', with the operators its level splits at mirrored, so that reading
// it again at that level keeps the operators' left-to-right order: a - b + c = a - (b - c).
std::string Mirrored(std::string_view text, TLevel level) {
  std::string mirrored(text);
  // TopLevel is taken over the right side alone; that side begins at top level because the split
  // that produced it did.
  const std::vector<bool> top = TopLevel(text);
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (!top[i]) continue;
    const auto split = BlankedOperatorAt(text, i, level == TLevel::Additive);
    // The words or and and have lengths 2 and 3 and are kept as they are; only + - * / flip.
    if (!split || split->length != 1) continue;
    // E.g. in "10 - 2 + 3 - 4" the right side " 2 + 3 - 4" becomes " 2 - 3 + 4". That is read as 2
    // - (3 - 4) = 3, and 10 - 3 = 7. Each further '-' mirrors its own right side again, which
    // undoes the earlier flip.
    switch (text[i]) {
      case '+':
        mirrored[i] = '-';
        break;
      case '-':
        mirrored[i] = '+';
        break;
      case '*':
        mirrored[i] = '/';
        break;
      case '/':
        mirrored[i] = '*';
        break;
    }
  }
  return mirrored;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII letters and every byte of a non-ASCII UTF-8 character.
bool StartsName(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || static_cast<unsigned char>(c) >= 0x80; }

class TParser {
 public:
  // The parser appends to list_ and reads scope_ through references, so both must outlive it;
  // ParseRepExpression keeps them alive for the whole run.
  TParser(TRepFiFo& list, const TRepEvScope& scope) : list_(list), scope_(scope) {}

  // Splits only at the first top-level relational operator, and both sides go to the additive
  // level. A second comparison on the right, as in "1 = 1 = 1", is therefore not split again.
  void Relational(std::string_view text) {
    const TDepth depth(*this);
    if (TooDeep()) return;
    const std::vector<bool> top = TopLevel(text);
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
      if (!top[i]) continue;
      if (const auto split = RelationalOperatorAt(text, i)) {
        // The operator element goes in before its operands, which keeps the list in prefix order.
        list_.Put(std::make_unique<TRepEvElementOperator>(split->op));
        Additive(text.substr(0, split->at));
        Additive(text.substr(split->at + split->length));
        return;
      }
    }
    Additive(text);
  }

 private:
  // Counts the levels being read.
  class TDepth {
   public:
    // Each Relational, Binary and Factor frame holds one TDepth while it runs, so depth_ counts
    // the open frames. A parenthesis pair costs four of them (Factor, Relational and two Binary
    // levels).
    explicit TDepth(TParser& parser) : parser_(parser) { ++parser_.depth_; }
    ~TDepth() { --parser_.depth_; }
    TDepth(const TDepth&) = delete;
    TDepth& operator=(const TDepth&) = delete;

   private:
    TParser& parser_;
  };

  bool TooDeep() {
    // Checked after the frame's own TDepth has counted it. A frame that is too deep writes one
    // error element and reads nothing below it, which ends the recursion.
    if (depth_ <= kMaxDepth) return false;
    Error("Expression too complex");
    return true;
  }

  void Error(std::string message) { list_.Put(std::make_unique<TRepEvElementError>(std::move(message))); }

  void Additive(std::string_view text) { Binary(text, TLevel::Additive); }

  void Binary(std::string_view text, TLevel level) {
    const TDepth depth(*this);
    if (TooDeep()) return;
    const std::optional<TSplit> split = FirstSplit(text, TopLevel(text), level);
    if (!split) {
      if (level == TLevel::Additive) {
        // With no operator at this level, an additive text falls through to the multiplicative
        // level and a multiplicative one to a factor.
        Binary(text, TLevel::Multiplicative);
      } else {
        Factor(text);
      }
      return;
    }
    list_.Put(std::make_unique<TRepEvElementOperator>(split->op));
    // The left side of the first split holds no operator of this level, so it goes straight to the
    // next tighter level; only the right side is read again at this level.
    const std::string_view left = text.substr(0, split->at);
    const std::string_view right = text.substr(split->at + split->length);
    if (level == TLevel::Additive) {
      Binary(left, TLevel::Multiplicative);
    } else {
      Factor(left);
    }
    if (split->op == TRepEvOperator::Subtract || split->op == TRepEvOperator::Divide) {
      // E.g. "8 / 2 * 2" is read as 8 / (2 / 2) = 8; without mirroring it would become 8 / (2 *
      // 2).
      Binary(Mirrored(right, level), level);
    } else {
      Binary(right, level);
    }
  }

  void Factor(std::string_view untrimmed) {
    const TDepth depth(*this);
    if (TooDeep()) return;
    const std::string_view text = Trim(untrimmed);
    // Reached for an empty operand, as in "()" or an argument between two commas.
    if (text.empty()) return Error(RepExpressionErrorText(text));
    // Any factor whose first three letters are "not", in any case, is read as a negation with no
    // word boundary checked. The rest of the text is read at the additive level.
    if (WordAt(text, 0, "not")) {
      list_.Put(std::make_unique<TRepEvElementNot>());
      return Additive(text.substr(3));
    }
    const char first = text.front();
    // This is the text between the first and last characters, used by the quoted, parenthesised
    // and bracketed cases; each case first checks that the last character closes it.
    const std::string_view inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
    switch (first) {
      case '\'':
        if (text.size() < 2 || text.back() != '\'') return Error("Missing '");
        return list_.Put(std::make_unique<TRepEvElementString>(std::string(inner)));
      case '(':
        if (text.size() < 2 || text.back() != ')') return Error("Missing )");
        return Relational(inner);
      case '[':
        if (text.size() < 2 || text.back() != ']') return Error("Missing ]");
        // A bracketed name is never looked up as a library function and escapes the "not" check,
        // so [NOTA] reaches the field NOTA.
        return Name(inner, false);
      case '+':
        return Factor(text.substr(1));
      // E.g. "-2.5" becomes "0 - 2.5"; the built string is a temporary that lives through the
      // whole Additive call.
      case '-':
        // Negation is a subtraction from zero; the blanks make it split there.
        return Additive("0 - " + std::string(text.substr(1)));
      default:
        break;
    }
    if (IsDigit(first)) return Number(text);
    if (StartsName(first)) return NameOrCall(text);
    // Anything else, such as '#', becomes an error element that carries the text.
    Error(RepExpressionErrorText(text));
  }

  void Number(std::string_view text) {
    // Factor sends only texts that begin with a digit, so a sign here can only follow an exponent
    // or stand stray.
    bool digitsOnly = true;
    for (const char c : text) {
      if (IsDigit(c)) continue;
      digitsOnly = false;
      // A character outside digits, signs, the point and exponent letters fails at once, e.g.
      // "12a".
      if (c != '+' && c != '-' && c != '.' && c != 'E' && c != 'e') return IllegalNumber(text);
    }
    const char* end = text.data() + text.size();
    if (digitsOnly) {
      int64_t integer = 0;
      const auto read = std::from_chars(text.data(), end, integer);
      // Whole numbers up to the 32-bit maximum become integers. Larger ones, such as 3000000000,
      // and digit strings beyond int64 range (where from_chars reports an error) are read again as
      // a double.
      if (read.ec == std::errc() && read.ptr == end && integer <= std::numeric_limits<int32_t>::max()) {
        return Constant(static_cast<int32_t>(integer));
      }
    }
    // '.' is the decimal point whatever the locale.
    double value = 0;
    const auto read = std::from_chars(text.data(), end, value);
    // from_chars must consume the whole text. "10-2" reads 10 and stops at '-', and "1.2.3" stops
    // at its second point, so both are illegal.
    if (read.ec != std::errc() || read.ptr != end) return IllegalNumber(text);
    Constant(value);
  }

  void IllegalNumber(std::string_view text) {
    Error("Illegal character in numeric contant \"" + std::string(text) + "\"");
  }

  void Constant(TRepEvResult value) { list_.Put(std::make_unique<TRepEvElementConstant>(std::move(value))); }

  void NameOrCall(std::string_view text) {
    // The first '(' decides the split: the text before it is the function name, and the text
    // between it and the last character holds the arguments.
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) return Name(text, true);
    if (text.back() != ')') return Error("Missing )");
    const std::string name(Trim(text.substr(0, open)));
    const TRepFunctionEntry* function = FunctionLibrary().Find(name);
    if (function == nullptr) return Error(RepUnknownFunctionText(name));
    // A call becomes the function's element, then its arguments in order, then an ArgumentEnd
    // marker that closes the argument list.
    list_.Put(function->create());
    Arguments(text.substr(open + 1, text.size() - open - 2));
    list_.Put(std::make_unique<TRepEvElementArgumentEnd>());
  }

  // Arguments split at the commas that stand at top level; none when the text is blank.
  void Arguments(std::string_view text) {
    // An all-blank argument text gives a call with no arguments, as in "TYPEOF()". Each part is
    // read as a full relational expression.
    if (Trim(text).empty()) return;
    const std::vector<bool> top = TopLevel(text);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Commas inside quotes, brackets or nested calls are not top level, so "COPY('a,b', 2, 1)"
      // has three arguments.
      if (top[i] && text[i] == ',') {
        Relational(text.substr(start, i - start));
        start = i + 1;
      }
    }
    // The last part is read even when it is empty, so a trailing comma gives an error element.
    Relational(text.substr(start));
  }

  // `text` names a function without arguments (unless it stood in brackets), a field or an entry.
  void Name(std::string_view text, bool mayBeFunction) {
    const std::string name(Trim(text));
    if (mayBeFunction) {
      // A library function comes before fields and entries of the same name, e.g. TRUE or DATE.
      if (const TRepFunctionEntry* function = FunctionLibrary().Find(name)) {
        list_.Put(function->create());
        list_.Put(std::make_unique<TRepEvElementArgumentEnd>());
        return;
      }
    }
    if (Field(name)) return;
    // The scope's own environment is searched before the global one, so an entry there shadows a
    // global entry of the same name; a null scope environment is skipped.
    for (TRepEvEnvironment* environment : {scope_.environment, &GlobalEnvironment()}) {
      if (environment != nullptr && environment->Contains(name)) {
        list_.Put(std::make_unique<TRepEvElementWrapper>(*environment, name));
        return;
      }
    }
    Error(RepUnknownFunctionText(name));
  }

  // DATASET.FIELD names a field of the dataset of that component name; a name without a dataset
  // is searched in each dataset in turn.
  bool Field(const std::string& name) {
    // Only the first point separates the dataset name from the field name.
    const std::size_t point = name.find('.');
    if (point != std::string::npos) {
      const std::string_view dataSetName = std::string_view(name).substr(0, point);
      const std::string fieldName = name.substr(point + 1);
      for (db::TDataSet* dataSet : scope_.dataSets) {
        // Dataset names match ignoring ASCII case. If a dataset of that name lacks the field, the
        // search goes on to later datasets.
        if (dataSet == nullptr || !dud::AsciiEqualIgnoringCase(dataSet->Name(), dataSetName)) continue;
        if (dataSet->FindField(fieldName) == nullptr) continue;
        list_.Put(std::make_unique<TRepEvElementDataField>(*dataSet, fieldName));
        return true;
      }
    }
    // This is also reached when a dotted name found no field, so the whole name, point included,
    // is then tried as a field name. The first dataset in scope order that has the field wins.
    for (db::TDataSet* dataSet : scope_.dataSets) {
      if (dataSet == nullptr || dataSet->FindField(name) == nullptr) continue;
      list_.Put(std::make_unique<TRepEvElementDataField>(*dataSet, name));
      return true;
    }
    return false;
  }

  TRepFiFo& list_;
  const TRepEvScope& scope_;
  // The number of Relational, Binary and Factor frames open right now.
  int depth_ = 0;
};

}  // namespace

std::unique_ptr<TRepFiFo> ParseRepExpression(std::string_view text, const TRepEvScope& scope) {
  auto list = std::make_unique<TRepFiFo>();
  // The parser is a temporary that only borrows the list. Unreadable parts become elements, so a
  // list is always returned.
  TParser(*list, scope).Relational(text);
  return list;
}

}  // namespace rep
