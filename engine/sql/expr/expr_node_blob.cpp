/*
 * MIMETOBIN decodes the Base64 text of its operand into a STRING value. A NULL operand, a decode
 * failure or an empty decode all leave the result as a NULL STRING.
 */
#include "engine/sql/expr/expr_node_blob.h"

#include <vector>

#include "engine/crypto/base64.h"

namespace dud {

TDUDExprNodeBlob::TDUDExprNodeBlob(TDUDExprNodePtr text)
    : TDUDExprNode(ekMimeToBin, MakeOperands(std::move(text))) {}

const TDUDVariant& TDUDExprNodeBlob::GetValue() {
  const TDUDVariant& text = ValueOf(0);
  // The result is reset on each call, so a value from an earlier call never remains when this one
  // yields NULL.
  result_ = TDUDVariant(bftString);
  if (text.IsNull()) return result_;
  std::optional<std::vector<uint8_t>> bytes = Base64Decode(text.AsAnsiString());
  if (!bytes || bytes->empty()) return result_;
  bytes->push_back(0);  // a STRING value ends in a zero byte
  // The size passed includes the appended zero, so 3 decoded bytes are stored as 4.
  result_.SetData(bytes->data(), static_cast<int32_t>(bytes->size()), true, bftString);
  return result_;
}

}  // namespace dud
