// Turns the text of a report expression into a prepared element list.
//
// The text splits at the first operator of a level that stands at top level (outside quotes,
// square brackets and parentheses); the first and the last character of a text are never taken
// as an operator. Levels, from the loosest:
//   relational      < <= <> = > >=   (only one: both sides are read at the additive level)
//   additive        + - or           with a blank before and after
//   multiplicative  * / and          with a blank before and after
//   factor          not X, 'string', (expression), +X, -X, number, name, [field name]
// The right side of an additive or multiplicative operator is read again at its level, so the
// operators of that right side that the level would split at are mirrored first (+ with - after
// a -, * with / after a /): a - b + c is read as a - (b - c).
// Names are, in this order, a library function (NAME(arguments) or a function without
// arguments), a field (FIELD or DATASET.FIELD, of the given datasets), an entry of the given
// environment, an entry of the global environment. A part that cannot be read becomes an error
// element, so preparing never fails and evaluating gives the error.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "report/evaluator_list.h"

namespace db {
class TDataSet;
}

namespace rep {

class TRepEvEnvironment;

// What the names of an expression may refer to besides the library functions.
struct TRepEvScope {
  std::vector<db::TDataSet*> dataSets;
  // Searched before the global environment; may be null.
  TRepEvEnvironment* environment = nullptr;
};

std::unique_ptr<TRepFiFo> ParseRepExpression(std::string_view text, const TRepEvScope& scope);

}  // namespace rep
