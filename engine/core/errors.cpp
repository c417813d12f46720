/*
 * Turns an error code into its table text by binary search and builds the two message forms, each
 * ending in " - Native error: " and the code. The raise functions throw an EDUDException carrying
 * both the message and the code. The plain form pads the code with zeros and the formatted form
 * with blanks. When the arguments do not fit the format, the unfilled format is kept and marked
 * invalid instead of failing.
 */
#include "engine/core/errors.h"

#include <algorithm>
#include <charconv>

#include "engine/core/error_table.h"

namespace dud {
namespace {

constexpr std::string_view kNativeError = " - Native error: ";

// The code as printf's "%.5d" (zero-padded to 5 digits after the sign) or "%5d" (right-aligned in
// 5 characters) would print it.
std::string CodeText(int32_t code, bool zeroPadded) {
  // The magnitude is taken in 64 bits, so even INT32_MIN negates without overflow, and the sign is
  // put back in front. Zero-padded, -4 becomes "-00004" (the sign is not one of the five digits);
  // blank-padded, 2011 becomes " 2011" (a sign would count toward the width).
  char buf[16];
  auto end = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(code) < 0 ? -static_cast<int64_t>(code)
                                                                                  : static_cast<int64_t>(code))
                 .ptr;
  std::string digits(buf, end);
  std::string sign = code < 0 ? "-" : "";
  if (zeroPadded) return sign + std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
  std::string text = sign + digits;
  return std::string(text.size() < 5 ? 5 - text.size() : 0, ' ') + text;
}

}  // namespace

const char* ErrorText(int32_t code) {
  const ErrorTableEntry* end = kErrorTable + kErrorTableSize;
  // lower_bound needs kErrorTable sorted by code. It stops at the first entry not below the code,
  // so the equality check below is still needed to reject gaps.
  const ErrorTableEntry* it =
      std::lower_bound(kErrorTable, end, code, [](const ErrorTableEntry& e, int32_t c) { return e.code < c; });
  return it != end && it->code == code ? it->text : nullptr;
}

std::string PlainErrorMessage(int32_t code, std::string_view text) {
  return std::string(text) + std::string(kNativeError) + CodeText(code, true);
}

std::string FormattedErrorMessage(int32_t code, std::string_view format, std::span<const MessageArg> args) {
  std::optional<std::string> filled = FormatMessage(format, args);
  std::string message = filled ? *filled : std::string(format) + " Arguments are invalid!";
  return message + std::string(kNativeError) + CodeText(code, false);
}

void RaiseError(int32_t code) {
  const char* text = ErrorText(code);
  // A code missing from the table still raises, with an empty text before the suffix.
  throw EDUDException(PlainErrorMessage(code, text ? text : ""), code);
}

void RaiseErrorWith(int32_t code, std::span<const MessageArg> args) {
  const char* text = ErrorText(code);
  throw EDUDException(FormattedErrorMessage(code, text ? text : "", args), code);
}

}  // namespace dud
