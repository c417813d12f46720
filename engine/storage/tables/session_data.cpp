/*
 * Raises error 31047 from CheckChangesAllowed while the session is rollback-only.
 */
#include "engine/storage/tables/session_data.h"

#include "engine/core/errors.h"

namespace dud {

void TDUDSessionData::CheckChangesAllowed() const {
  if (RollbackOnly) RaiseError(31047);
}

}  // namespace dud
