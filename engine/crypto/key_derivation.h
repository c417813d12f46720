// Keys from a password for files whose pages are sealed: PBKDF2 with HMAC-SHA256 over a random
// salt of the file turns the password into one master key (the round count makes every guess
// slow), and HMAC-SHA256 of the master key over a purpose label gives each key that is used (page
// cipher, page seals, the stored key check), so that knowing one of them tells nothing of another.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace dud {

using DerivedKey = std::array<uint8_t, 32>;

// PBKDF2-HMAC-SHA256 of the password with the salt and round count. Keys are remembered for the
// life of the process by (a keyed digest of the password, salt, rounds): a file opened again, as
// every table copy into a new file opens it, pays the rounds once, and the password's text is not
// kept.
DerivedKey DerivePasswordKey(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                             uint32_t rounds);

// HMAC-SHA256 of the master key over the label.
DerivedKey PurposeKey(const DerivedKey& master, std::string_view label);

}  // namespace dud
