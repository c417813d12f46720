// Writing tokens back as SQL text that the lexer reads as the same tokens: what a statement keeps
// of a query it stores (a view), without the original spacing and comments.
#pragma once

#include <string>
#include <vector>

#include "engine/sql/lexer/lexer.h"

namespace dud {

// The tokens separated by single spaces. Quoted and bracketed texts get their delimiters back
// (a delimiter inside doubled); a name that was back-quoted, or would otherwise read as a reserved
// word, is back-quoted again. Parameters have no text form: the caller refuses them first.
std::string TokensAsText(const std::vector<TToken>& tokens);

}  // namespace dud
