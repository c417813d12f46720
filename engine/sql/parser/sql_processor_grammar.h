// TDUDSQLGrammarCommand: the pieces of grammar that the DDL statements and INSERT share: names,
// index column lists, integers, passwords and the end of the command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/statements/sql_command.h"
#include "engine/sql/statements/sql_ddl_definitions.h"

namespace dud {

class TDUDSQLGrammarCommand : public TDUDSQLCommand {
 public:
  using TDUDSQLCommand::TDUDSQLCommand;

 protected:
  // A token that can name a table, a column or an index: a plain word, quoted or bracketed text,
  // or a reserved word.
  bool IsName() const;
  // The name at the cursor, stepped over; anything else raises `code` with the token found.
  std::string ReadName(int32_t code);
  // The current token must be of the type (or the reserved word); else `code` with the expected
  // text. Steps over it.
  void Expect(TTokenType type, int32_t code, std::string_view expected);
  void ExpectWord(int16_t word, int32_t code, std::string_view expected);
  // column { ASC | DESC | CASE | NOCASE } { ',' ... }, stopping at the first token after a column
  // that is not ','. The end of the command where a column is due raises `endCode`.
  std::vector<TSQLIndexColumn> ReadIndexColumns(int32_t endCode);
  // A 64-bit integer, with an optional '-' sign.
  int64_t ReadInteger();
  // Quoted text after PASSWORD; anything else raises `code`.
  std::string ReadPassword(int32_t code);
  // Steps over MEMORY before a name (not before AS): the in-memory database's mark. MEMORY
  // followed by anything else is a name itself and stays.
  bool ReadMemoryMark();
  // A token left over after the statement raises 30246.
  void CheckCommandEnd() const;
};

}  // namespace dud
