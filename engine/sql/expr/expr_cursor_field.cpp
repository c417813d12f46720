/*
 * Looks the name up among the cursor's visible fields and raises 30115 on a miss instead of
 * returning -1.
 */
#include "engine/sql/expr/expr_cursor_field.h"

#include "engine/core/errors.h"
#include "engine/dataset/cursor.h"

namespace dud {

int CursorVisibleFieldIndex(const TDUDCursor& cursor, std::string_view name) {
  const int index = cursor.VisibleFieldDefs.IndexOfName(name);
  if (index < 0) RaiseError(30115, name);
  return index;
}

}  // namespace dud
