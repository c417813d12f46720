// Fills a message format with arguments, in the manner of the engine's message texts:
// "%[index:][-][width][.precision]type" with the types d, u, x (integers), s (text) and
// e, f, g, n (real numbers), and "%%" for a percent sign.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace dud {

using MessageArg = std::variant<int64_t, double, std::string>;

// The filled text, or nothing when the arguments do not fit the format (too few, or of the wrong
// kind for a conversion) or the format is malformed. Never reads past the format or the
// arguments, and never throws for any format text.
std::optional<std::string> FormatMessage(std::string_view format, std::span<const MessageArg> args);

}  // namespace dud
