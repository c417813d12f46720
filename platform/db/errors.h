// The framework's exceptions. EDatabaseError is the family that the dataset error events
// (OnPostError, OnEditError, OnDeleteError) may handle; the engine's record-operation error derives
// from it. EAbort is the silent abort: it unwinds an operation and is swallowed by the event loop
// without a message. EConvertError reports a value that cannot take the asked type.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace db {

class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

// Throws EDatabaseError with the message, prefixed by "<componentName>: " when the component has a
// name.
[[noreturn]] void DatabaseError(std::string_view message, std::string_view componentName = {});

// The silent abort.
[[noreturn]] void Abort();

}  // namespace db
