// CAST(value AS type [(size)]) and the conditional values: CASE in its simple and searched forms,
// and COALESCE.
#pragma once

#include <string_view>
#include <vector>

#include "engine/sql/expr/expr_node.h"

namespace dud {

// The value converted to the target's base type; a string result is cut to `size` characters
// (4096 without a size expression). Operands: the value, then the size expression when given.
class TDUDExprNodeCast : public TDUDExprNode {
 public:
  static constexpr int32_t kDefaultStringSize = 4096;

  TDUDExprNodeCast(TDUDExprNodePtr value, TDUDAdvancedFieldType target, TDUDExprNodePtr size = nullptr);
  // The target named as in the type-name table (ignoring case); BYTES, VARBYTES, BLOB, GRAPHIC and
  // GUID, which no value converts to, and unknown names raise 30077.
  TDUDExprNodeCast(TDUDExprNodePtr value, std::string_view typeName, TDUDExprNodePtr size = nullptr);

  TDUDAdvancedFieldType Target() const { return target_; }

  const TDUDVariant& GetValue() override;
  TDUDAdvancedFieldType GetDataType() const override { return target_; }
  // Characters of a string target; 0 for other targets.
  int32_t GetDataSize() const override;

 private:
  TDUDAdvancedFieldType target_;
};

struct TDUDCaseBranch {
  TDUDExprNodePtr when;
  TDUDExprNodePtr then;
};

// Operands: the input (simple form), each branch's WHEN and THEN in turn, then the ELSE value when
// given; for COALESCE, its arguments.
class TDUDExprNodeCase : public TDUDExprNode {
 public:
  // CASE input WHEN v THEN r ... [ELSE e] END: the first WHEN value equal to the input (NULL equals
  // NULL; strings ignore case) selects its THEN value.
  static std::unique_ptr<TDUDExprNodeCase> Simple(TDUDExprNodePtr input, std::vector<TDUDCaseBranch> branches,
                                                  TDUDExprNodePtr elseValue = nullptr);
  // CASE WHEN condition THEN r ... [ELSE e] END: the first true condition selects its THEN value.
  static std::unique_ptr<TDUDExprNodeCase> Searched(std::vector<TDUDCaseBranch> branches,
                                                    TDUDExprNodePtr elseValue = nullptr);
  // COALESCE(a, b, ...): the first value that is not NULL.
  static std::unique_ptr<TDUDExprNodeCase> Coalesce(TDUDExprNodes arguments);

  // Without a match: the ELSE value, or NULL.
  const TDUDVariant& GetValue() override;
  // The common type of the THEN values and the ELSE value (COALESCE: of all arguments).
  TDUDAdvancedFieldType GetDataType() const override;
  // The largest of their sizes.
  int32_t GetDataSize() const override;

 private:
  enum class Form { kSimple, kSearched, kCoalesce };
  TDUDExprNodeCase(Form form, TDUDExprNodes operands, int branchCount, bool hasElse);
  static TDUDExprNodes Flatten(TDUDExprNodePtr input, std::vector<TDUDCaseBranch> branches,
                               TDUDExprNodePtr elseValue);

  // The operands that can be the result.
  std::vector<int> ResultOperands() const;
  bool Selects(int branch, const TDUDVariant* input);

  Form form_;
  int branchCount_;
  bool hasElse_;
};

}  // namespace dud
