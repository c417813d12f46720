/*
 * Looks the name up first; a negative index means not found and raises 30349.
 */
#include "engine/dataset/adv_field_defs.h"

namespace dud {

void TDUDAdvFieldDefs::DeleteByName(std::string_view name) {
  const int index = IndexOfName(name);
  if (index < 0) RaiseError(30349, name);
  Delete(index);
}

}  // namespace dud
