// Date functions: NOW (also SYSDATE, CURRENT_TIMESTAMP) as DATETIME, CURRENT_DATE as DATE and
// CURRENT_TIME as TIME of the present moment; TODATE(s, pattern) and TOSTRING(v, pattern) with a
// date pattern; EXTRACT(part FROM v). NULL arguments give NULL.
//
// TODATE reads the text with the pattern into a DATETIME that becomes a TIME when it has no day
// (1899-12-30, the day the pattern leaves when it has no date words) and a DATE when its time is
// midnight. EXTRACT takes YEAR, MONTH and DAY from the value as DATE, HOUR, MINUTE and SECOND from
// it as TIME, and gives a WORD.
#pragma once

#include <string_view>

#include "engine/core/date_formater.h"
#include "engine/sql/expr/expr_node.h"

namespace dud {

enum class TDUDExtractPart : uint8_t { Year, Month, Day, Hour, Minute, Second };

class TDUDExprNodeDateFunction : public TDUDExprNode {
 public:
  // NOW, CURRENT_DATE, CURRENT_TIME.
  explicit TDUDExprNodeDateFunction(TDUDExprKind kind);
  // TODATE and TOSTRING of the operand with a date pattern (UTF-8).
  TDUDExprNodeDateFunction(TDUDExprKind kind, TDUDExprNodePtr operand, std::string_view pattern);
  // EXTRACT.
  TDUDExprNodeDateFunction(TDUDExtractPart part, TDUDExprNodePtr operand);

  TDUDExtractPart Part() const { return part_; }

  // 30130 for a kind this node does not evaluate.
  const TDUDVariant& GetValue() override;
  // TODATE: the pattern's type; TOSTRING: STRING of the pattern's longest text.
  TDUDAdvancedFieldType GetDataType() const override;
  int32_t GetDataSize() const override;

 private:
  void ToDate(const TDUDVariant& text);
  void Extract(const TDUDVariant& value);

  TDateFormater formater_;  // TODATE's and TOSTRING's pattern, empty otherwise
  TDUDExtractPart part_ = TDUDExtractPart::Year;
};

}  // namespace dud
