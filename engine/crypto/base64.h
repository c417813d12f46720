// MIME Base64 (the standard alphabet with "=" padding), as SQL text carries binary values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dud {

// One line, no line breaks.
std::string Base64Encode(std::span<const uint8_t> bytes);
// Line breaks and blanks anywhere are skipped. Nothing for any other character outside the
// alphabet, padding that is not at the end, or a length that is not a whole number of quads
// (after the skipped characters, counting the padding).
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

}  // namespace dud
