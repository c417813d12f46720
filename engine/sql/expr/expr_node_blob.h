// MIMETOBIN(text): the bytes a MIME Base64 text encodes, as a STRING value (declared size 0).
#pragma once

#include "engine/sql/expr/expr_node.h"

namespace dud {

class TDUDExprNodeBlob : public TDUDExprNode {
 public:
  explicit TDUDExprNodeBlob(TDUDExprNodePtr text);

  // NULL stays NULL, and so does text that is no Base64 (the text is a constant of the statement).
  const TDUDVariant& GetValue() override;
  TDUDAdvancedFieldType GetDataType() const override { return aftString; }
  int32_t GetDataSize() const override { return 0; }
};

}  // namespace dud
