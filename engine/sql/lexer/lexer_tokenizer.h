// The lexer's single pass over an SQL text.
#pragma once

#include <string_view>
#include <vector>

#include "engine/sql/lexer/lexer.h"

namespace dud {

// Cuts `sql` (UTF-8) into commands of tokens, each cursor at 0. Raises 30059, 30060 and 30061
// when a command closes with unbalanced parentheses or an unterminated quoted text, 30062 for a
// character that cannot continue a number, and for parameter markers 30357 (no list), 30358 (no
// such parameter) and 20271 (parameter of unknown type).
std::vector<TSQLCommand> TokenizeSQL(std::string_view sql, const TDUDSQLParams* params);

}  // namespace dud
