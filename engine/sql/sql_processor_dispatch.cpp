/*
 * Turns a command's first token into a statement object. MakeStatement switches on the reserved
 * word and steps the lexer past any dispatch words the statement class does not read itself.
 * CreateSQLStatement then has the new statement read the rest of its tokens. CREATE, DROP and
 * ALTER examine their second token and raise one code at the end of the command and another for a
 * wrong word.
 */
#include "engine/sql/sql_processor_dispatch.h"

#include "engine/core/errors.h"
#include "engine/sql/statements/sql_ddl_alter.h"
#include "engine/sql/statements/sql_ddl_index.h"
#include "engine/sql/statements/sql_ddl_table.h"
#include "engine/sql/statements/sql_ddl_view.h"
#include "engine/sql/statements/sql_delete.h"
#include "engine/sql/statements/sql_insert.h"
#include "engine/sql/statements/sql_transaction.h"
#include "engine/sql/statements/sql_union.h"
#include "engine/sql/statements/sql_update.h"

namespace dud {

namespace {

// Steps the lexer onto the next token and yields it.
TToken NextToken(TDUDLexer& lexer) {
  TToken token;
  // GetNextToken moves the lexer's cursor as well as filling the token.
  lexer.GetNextToken(token);
  return token;
}

bool Is(const TToken& token, int16_t word) { return TDUDLexer::IsReservedWord(token, word); }

[[noreturn]] void RaiseFound(int32_t code, const TToken& token) {
  RaiseError(code, token.Text, token.Line, token.Column);
}

// The statement, made on the token its class starts reading at; `first` is the command's first token.
std::unique_ptr<TDUDSQLCommand> MakeStatement(TDUDLexer& lexer, const TDUDQueryContext& query, const TToken& first) {
  // Identifiers, numbers and '(' all map to kNoReservedWord and are sorted out in that case.
  const int16_t word = first.TokenType == tktReservedWord ? first.ReservedWord : kNoReservedWord;
  switch (word) {
    // The union reads from SELECT itself, so the lexer is not stepped.
    case rwSELECT: return std::make_unique<TDUDSQLUnion>(lexer, query);
    case rwINSERT:
      // INSERT and UPDATE classes start on the token after their keyword.
      NextToken(lexer);
      return std::make_unique<TDUDSQLInsert>(lexer, query);
    case rwUPDATE:
      NextToken(lexer);
      return std::make_unique<TDUDSQLUpdate>(lexer, query);
    // DELETE starts on DELETE itself.
    case rwDELETE: return std::make_unique<TDUDSQLDelete>(lexer, query);
    case rwCREATE: {
      const TToken kind = NextToken(lexer);
      if (Is(kind, rwTABLE)) {
        NextToken(lexer);
        return std::make_unique<TDUDDDLCreateTable>(lexer, query);
      }
      // No step here: the index class reads UNIQUE or INDEX itself.
      if (Is(kind, rwUNIQUE) || Is(kind, rwINDEX)) return std::make_unique<TDUDDDLCreateIndex>(lexer, query);
      if (Is(kind, rwVIEW)) {
        NextToken(lexer);
        return std::make_unique<TDUDDDLCreateView>(lexer, query);
      }
      // For example "create" ends after one word and raises 30148 at that position; "CREATE
      // DOMAIN" raises 30147 naming DOMAIN at column 8.
      if (kind.TokenType == tktNone) RaiseError(30148, kind.Line, kind.Column);
      RaiseFound(30147, kind);
    }
    case rwDROP: {
      const TToken kind = NextToken(lexer);
      if (Is(kind, rwTABLE)) {
        NextToken(lexer);
        return std::make_unique<TDUDDDLDropTable>(lexer, query);
      }
      if (Is(kind, rwINDEX)) {
        NextToken(lexer);
        return std::make_unique<TDUDDDLDropIndex>(lexer, query);
      }
      if (Is(kind, rwVIEW)) {
        NextToken(lexer);
        return std::make_unique<TDUDDDLDropView>(lexer, query);
      }
      // DROP follows the CREATE pattern: 30150 at the end of the command, 30149 for any other
      // word.
      if (kind.TokenType == tktNone) RaiseError(30150, kind.Line, kind.Column);
      RaiseFound(30149, kind);
    }
    case rwALTER: {
      const TToken kind = NextToken(lexer);
      if (Is(kind, rwTABLE)) {
        NextToken(lexer);
        return std::make_unique<TDUDDDLAlterTable>(lexer, query);
      }
      // Only TABLE follows ALTER, so "ALTER INDEX x" raises 30151.
      if (kind.TokenType == tktNone) RaiseError(30152, kind.Line, kind.Column);
      RaiseFound(30151, kind);
    }
    case rwRENAME: {
      TToken next = NextToken(lexer);
      // TABLE after RENAME is optional; "RENAME TABLE" with nothing after it ends at tktNone and
      // raises 30353.
      if (Is(next, rwTABLE)) next = NextToken(lexer);
      if (next.TokenType == tktNone) RaiseError(30353, next.Line, next.Column);
      return std::make_unique<TDUDDDLRenameTable>(lexer, query);
    }
    case rwTRUNCATE:
      NextToken(lexer);
      return std::make_unique<TDUDDDLTruncateTable>(lexer, query);
    // The transaction statements read their own keywords.
    case rwSTART: return std::make_unique<TDUDSQLStartTransaction>(lexer, query);
    case rwCOMMIT: return std::make_unique<TDUDSQLCommit>(lexer, query);
    case rwROLLBACK: return std::make_unique<TDUDSQLRollback>(lexer, query);
    case kNoReservedWord:
      // A command starting with '(' is read as a union.
      if (first.TokenType == tktLeftParenthesis) return std::make_unique<TDUDSQLUnion>(lexer, query);
      // For example '42' or 'frobnicate' raises 30154; a reserved word with no statement, such as
      // GRANT, falls to 30153 below.
      RaiseFound(30154, first);
    default: RaiseFound(30153, first);
  }
}

}  // namespace

std::unique_ptr<TDUDSQLCommand> CreateSQLStatement(TDUDLexer& lexer, const TDUDQueryContext& query) {
  TToken first;
  // A command with no current token raises 30146.
  if (!lexer.GetCurrentToken(first)) RaiseError(30146);
  std::unique_ptr<TDUDSQLCommand> statement = MakeStatement(lexer, query, first);
  // Parse runs at creation, so every statement of a text is read before any of them runs.
  statement->Parse();
  return statement;
}

}  // namespace dud
