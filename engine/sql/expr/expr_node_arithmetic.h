// Arithmetic: + over any number of operands (a STRING first operand concatenates), negation, * and
// /, with the value type's rules; and the mathematical functions, which read their operand as
// FLOAT. A NULL operand gives NULL.
//
//   DUD (magnitude), SQR (x * x)        the operand's type
//   CEIL, FLOOR, ROUND, SIGN, RAND(n)   INTEGER (ROUND takes halves to the even neighbour;
//                                       RAND(n) is 0 .. n - 1)
//   ACOS ASIN ATAN COS SIN EXP LOG SQRT POWER(x, y)   FLOAT
//
// A function whose result is no finite number (SQRT(-1), LOG(0), ACOS(2)) gives NULL rather than a
// value no column could sensibly hold.
#pragma once

#include "engine/sql/expr/expr_node.h"

namespace dud {

class TDUDExprNodeArithmetic : public TDUDExprNode {
 public:
  TDUDExprNodeArithmetic(TDUDExprKind kind, TDUDExprNodes operands);

  // 30121 for a kind this node does not evaluate.
  const TDUDVariant& GetValue() override;
  TDUDAdvancedFieldType GetDataType() const override;

 private:
  void EvaluateOperators();
  void EvaluateFunction();
};

}  // namespace dud
