// Finding a field of a cursor's table by the name a search or a filter expression gives.
#pragma once

#include <string_view>

namespace dud {

class TDUDCursor;

// The number of the cursor's visible field with that name (ignoring case); 30115 when there is none.
int CursorVisibleFieldIndex(const TDUDCursor& cursor, std::string_view name);

}  // namespace dud
