// The database error of the component layer: misuse of a component's properties ("Cannot perform
// this operation on an open database"), reported with the component's name. It is the dataset
// framework's own database error, so the framework's error events (OnPostError, ...) see the
// engine's record operation error, which derives from it.
#pragma once

#include <string_view>

#include "platform/db/errors.h"

namespace dud {

using EDatabaseError = db::EDatabaseError;

// Throws EDatabaseError with the message, as "<componentName>: <message>" when the component has
// a name.
[[noreturn]] inline void DatabaseError(std::string_view message, std::string_view componentName = {}) {
  db::DatabaseError(message, componentName);
}

}  // namespace dud
