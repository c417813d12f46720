// The engine's exception and the two ways of raising it. Every raise site names a code of the
// error table (error_table.txt); the text comes from the table.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/message_format.h"

namespace dud {

class EDUDException : public std::runtime_error {
 public:
  EDUDException(const std::string& message, int32_t nativeError)
      : std::runtime_error(message), nativeError_(nativeError) {}
  int32_t NativeError() const { return nativeError_; }

 private:
  int32_t nativeError_;
};

// Message of the plain form: the text, " - Native error: " and the code as "%.5d".
std::string PlainErrorMessage(int32_t code, std::string_view text);
// Message of the formatted form: the filled format (or the format and " Arguments are invalid!"
// when the arguments do not fit), " - Native error: " and the code as "%5d".
std::string FormattedErrorMessage(int32_t code, std::string_view format, std::span<const MessageArg> args);

// Raises the code's text as it stands. A code missing from the table raises with an empty text
// (the source test keeps that from happening).
[[noreturn]] void RaiseError(int32_t code);
[[noreturn]] void RaiseErrorWith(int32_t code, std::span<const MessageArg> args);

namespace detail {
inline MessageArg ToMessageArg(std::integral auto v) { return static_cast<int64_t>(v); }
inline MessageArg ToMessageArg(std::floating_point auto v) { return static_cast<double>(v); }
inline MessageArg ToMessageArg(std::string_view v) { return std::string(v); }
inline MessageArg ToMessageArg(const std::string& v) { return v; }
inline MessageArg ToMessageArg(const char* v) { return std::string(v ? v : ""); }
}  // namespace detail

// Raises the code's text filled with the arguments (integers, reals and strings).
template <class... Args>
  requires(sizeof...(Args) > 0)
[[noreturn]] void RaiseError(int32_t code, const Args&... args) {
  const std::array<MessageArg, sizeof...(Args)> packed{detail::ToMessageArg(args)...};
  RaiseErrorWith(code, packed);
}

}  // namespace dud
