/*
 * Throws the database error, its message prefixed with "<componentName>: " only when a name is
 * given.
 */
#include "engine/dataset/database_error.h"

namespace dud {

void DatabaseError(std::string_view message, std::string_view componentName) {
  if (componentName.empty()) throw EDatabaseError(std::string(message));
  throw EDatabaseError(std::string(componentName) + ": " + std::string(message));
}

}  // namespace dud
