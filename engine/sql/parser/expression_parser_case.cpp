// The conditional values: COALESCE(a, b, ...) and CASE in its simple and searched forms.
#include <utility>
#include <vector>

#include "engine/core/errors.h"
#include "engine/sql/expr/expr_node_cast_case.h"
#include "engine/sql/parser/expression_parser.h"

namespace dud {

TDUDExprNodePtr TDUDExpressionParser::Coalesce() {
  Next();
  if (!Is(tktLeftParenthesis)) RaiseError(20275, "(", token_.Text, token_.Line, token_.Column);
  TDUDExprNodes arguments;
  do {
    Next();  // over '(' or ','
    TDUDExprNodePtr argument = Value();
    if (!argument) RaiseError(20276, token_.Line, token_.Column);
    arguments.push_back(std::move(argument));
  } while (Is(tktComma));
  // Anything else ends the list with an error rather than being skipped.
  Expect(tktRightParenthesis, 30965, ")' or ',");
  return TDUDExprNodeCase::Coalesce(std::move(arguments));
}

TDUDExprNodePtr TDUDExpressionParser::Case() {
  Next();
  // CASE WHEN condition ... is the searched form; anything else is the simple form's input.
  TDUDExprNodePtr input;
  if (!IsWord(rwWHEN)) {
    input = Value();
    if (!input) FoundInstead(30467);
    if (!IsWord(rwWHEN)) RaiseError(30468, "WHEN", token_.Text, token_.Line, token_.Column);
  }
  std::vector<TDUDCaseBranch> branches;
  do {
    Next();  // over WHEN
    TDUDExprNodePtr when = input ? Value() : Condition();
    if (!when) FoundInstead(input ? 30469 : 30474);
    ExpectWord(rwTHEN, 30470, "THEN");
    TDUDExprNodePtr then = Value();
    if (!then) MissingArgument(30966, "CASE");
    branches.push_back({std::move(when), std::move(then)});
  } while (IsWord(rwWHEN));
  TDUDExprNodePtr elseValue;
  if (IsWord(rwELSE)) {
    Next();
    elseValue = Value();
    if (!elseValue) FoundInstead(30471);
  }
  ExpectWord(rwEND, 30472, "END");
  if (input) return TDUDExprNodeCase::Simple(std::move(input), std::move(branches), std::move(elseValue));
  return TDUDExprNodeCase::Searched(std::move(branches), std::move(elseValue));
}

}  // namespace dud
