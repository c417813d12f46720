#include "engine/crypto/key_derivation.h"

#include <cryptopp/hmac.h>
#include <cryptopp/pwdbased.h>
#include <cryptopp/sha.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "engine/crypto/secure_random.h"

namespace dud {
namespace {

// (password digest, salt, rounds): the password itself is never kept.
using CacheKey = std::tuple<DerivedKey, std::string, uint32_t>;

// Small: a process opens few files. Cleared whole when full rather than kept in use order.
constexpr size_t kRememberedKeys = 16;

struct RememberedKeys {
  std::mutex mutex;
  std::map<CacheKey, DerivedKey> keys;
};

RememberedKeys& Remembered() {
  static RememberedKeys remembered;
  return remembered;
}

std::string AsString(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// HMAC-SHA256 of the password under a secret drawn once per process: it tells remembered
// passwords apart without holding their text, and is no use outside this process.
DerivedKey PasswordDigest(std::span<const uint8_t> password) {
  static const DerivedKey secret = [] {
    DerivedKey drawn{};
    SecureRandomBytes(drawn);
    return drawn;
  }();
  DerivedKey digest{};
  CryptoPP::HMAC<CryptoPP::SHA256> mac(secret.data(), secret.size());
  mac.CalculateDigest(digest.data(), password.data(), password.size());
  return digest;
}

}  // namespace

DerivedKey DerivePasswordKey(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                             uint32_t rounds) {
  CacheKey cacheKey{PasswordDigest(password), AsString(salt), rounds};
  RememberedKeys& remembered = Remembered();
  {
    std::lock_guard guard(remembered.mutex);
    if (auto it = remembered.keys.find(cacheKey); it != remembered.keys.end()) return it->second;
  }
  DerivedKey key{};
  CryptoPP::PKCS5_PBKDF2_HMAC<CryptoPP::SHA256> pbkdf2;
  pbkdf2.DeriveKey(key.data(), key.size(), 0, password.data(), password.size(), salt.data(), salt.size(),
                   rounds);
  std::lock_guard guard(remembered.mutex);
  if (remembered.keys.size() >= kRememberedKeys) remembered.keys.clear();
  remembered.keys.emplace(std::move(cacheKey), key);
  return key;
}

DerivedKey PurposeKey(const DerivedKey& master, std::string_view label) {
  DerivedKey key{};
  CryptoPP::HMAC<CryptoPP::SHA256> mac(master.data(), master.size());
  mac.CalculateDigest(key.data(), reinterpret_cast<const uint8_t*>(label.data()), label.size());
  return key;
}

}  // namespace dud
