// The database error of the component layer: misuse of a component's properties ("Cannot perform
// this operation on an open database"), reported with the component's name. The engine's record
// operation error derives from it, so handlers of this family see both.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace dud {

class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

// Throws EDatabaseError with the message, as "<componentName>: <message>" when the component has
// a name.
[[noreturn]] void DatabaseError(std::string_view message, std::string_view componentName = {});

}  // namespace dud
