// The clauses every query shares: ORDER BY and the INTO target, and the names they read.
#include <charconv>
#include <cstdint>

#include "engine/core/errors.h"
#include "engine/sql/statements/sql_cursor_command.h"

namespace dud {

bool TDUDSQLCursorCommand::AtName() const {
  if (Token().TokenType == tktBracketedString) return true;
  if (Token().TokenType != tktString || Token().Text.empty()) return false;
  // Operators are plain words to the lexer; names never start with their characters.
  return std::string_view("+-*/=<>|:?!").find(Token().Text.front()) == std::string_view::npos;
}

bool TDUDSQLCursorCommand::ReadName(std::string& name) {
  if (AtName() || Token().TokenType == tktQuotedString) {
    name = Token().Text;
  } else if (Token().TokenType == tktParameter && Token().ParamValue && !Token().ParamValue->IsNull()) {
    name = Token().ParamValue->AsString();
  } else {
    return false;
  }
  Next();
  return true;
}

void TDUDSQLCursorCommand::ParseInto() {
  if (IsWord(rwMEMORY)) {
    into_.InMemory = true;
    Next();
    if (IsWord(rwIMMEDIATE)) {
      into_.Immediate = true;
      Next();
    }
  }
  std::string name;
  if (!ReadName(name)) FoundInstead(30165);
  if (Token().TokenType == tktDot) {
    Next();
    into_.DatabaseName = name;
    if (!ReadName(name)) FoundInstead(30166);
  }
  into_.TableName = name;
}

void TDUDSQLCursorCommand::ParseOrderBy() {
  if (!IsWord(rwORDER)) return;
  Next();
  if (!IsWord(rwBY)) ExpectedInstead(30188, "BY");
  Next();
  if (AtEnd()) FoundInstead(30189);
  for (;;) {
    TDUDSortSpecification item;
    const bool named = AtName() || Token().TokenType == tktQuotedString || IsWord(kAnyReservedWord);
    if (Token().TokenType == tktInt) {
      // A position beyond every result is refused when the tree is built; so is one too large to read.
      int32_t number = INT32_MAX;
      const std::string& text = Token().Text;
      std::from_chars(text.data(), text.data() + text.size(), number);
      item.ColumnNumber = number;
      Next();
    } else if (named) {
      item.ColumnName = Token().Text;
      Next();
      if (Token().TokenType == tktDot) {
        Next();
        if (!AtName() && Token().TokenType != tktQuotedString && !IsWord(kAnyReservedWord)) FoundInstead(30190);
        item.TableName = item.ColumnName;
        item.ColumnName = Token().Text;
        Next();
      }
    } else {
      FoundInstead(30187);
    }
    if (IsWord(rwASC)) {
      Next();
    } else if (IsWord(rwDESC)) {
      item.Descending = true;
      Next();
    }
    sort_.push_back(item);
    if (Token().TokenType != tktComma) return;
    Next();
    if (AtEnd()) FoundInstead(30191);
  }
}

}  // namespace dud
