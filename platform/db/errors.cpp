/*
 * Throws the framework's exceptions: EDatabaseError, prefixed by a component name when one is
 * given, and the silent EAbort.
 */
#include "platform/db/errors.h"

namespace db {

void DatabaseError(std::string_view message, std::string_view componentName) {
  if (componentName.empty()) throw EDatabaseError(std::string(message));
  std::string text(componentName);
  text += ": ";
  text += message;
  throw EDatabaseError(text);
}

void Abort() { throw EAbort(); }

}  // namespace db
