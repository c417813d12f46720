// String functions: concatenation (||), UPPER, LOWER, TRIM, LTRIM, RTRIM, LENGTH, POS and
// SUBSTRING. Text operands that are not strings are read as STRING; results are STRING, or
// WIDESTRING when the text is wide; LENGTH and POS give INTEGER.
//
//   a || b ...               NULL operands add nothing
//   UPPER(s), LOWER(s)       the engine locale's case mapping
//   TRIM, LTRIM, RTRIM (s)   without leading / trailing characters at or below the blank
//   LENGTH(s)                characters; 0 for NULL
//   POS(sub, s)              1-based position of sub in s; 0 when absent or NULL
//   SUBSTRING(s, start [, length])   the characters of s at positions start .. start + length - 1
//                            (to the end without length)
#pragma once

#include "engine/sql/expr/expr_node.h"

namespace dud {

class TDUDExprNodeStringFunction : public TDUDExprNode {
 public:
  TDUDExprNodeStringFunction(TDUDExprKind kind, TDUDExprNodes operands);

  // 30131 for a kind this node does not evaluate.
  const TDUDVariant& GetValue() override;
  TDUDAdvancedFieldType GetDataType() const override;
  // Concatenation: the operands' sizes added; the functions that keep or cut their text: the text's.
  int32_t GetDataSize() const override;

 private:
  void Concatenate();
  void MapText();
  void Position();
  void Substring();
};

}  // namespace dud
