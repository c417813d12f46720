/*
 * Keeps one generator per thread, seeded from the system on its first use there.
 */
#include "engine/crypto/secure_random.h"

#include <cryptopp/osrng.h>

namespace dud {

void SecureRandomBytes(std::span<uint8_t> bytes) {
  thread_local CryptoPP::AutoSeededRandomPool pool;
  pool.GenerateBlock(bytes.data(), bytes.size());
}

}  // namespace dud
