// Making the statement object for one command of an SQL text, chosen by its first words.
#pragma once

#include <memory>

#include "engine/sql/statements/sql_command.h"

namespace dud {

// The lexer's current command, its cursor on the first token, becomes a statement that has read
// its tokens. The first words decide the statement; a command the processor does not know raises
// 30153 (a reserved word) or 30154 (anything else).
std::unique_ptr<TDUDSQLCommand> CreateSQLStatement(TDUDLexer& lexer, const TDUDQueryContext& query);

}  // namespace dud
