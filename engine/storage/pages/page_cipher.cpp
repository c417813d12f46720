/*
 * Encrypts and decrypts page images in counter mode. CipherFor builds and caches one block cipher
 * per algorithm code, from the password or from a slice of the derived key. Transform turns nonce
 * and page number into a keystream and XORs it over any bytes. EncryptPage and DecryptPage apply
 * it to the area DataArea cuts out, keep the header fields in step, and check a CRC only in
 * password mode.
 */
#include "engine/storage/pages/page_cipher.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/value_encoding.h"
#include "engine/crypto/block_cipher.h"
#include "engine/crypto/secure_random.h"
#include "engine/storage/pages/crc32.h"
#include "engine/storage/pages/page.h"

namespace dud {
namespace {

constexpr size_t kMaxBlock = 16;

// Adds i to a big-endian counter of `size` bytes.
void AddToCounter(uint8_t* counter, size_t size, uint64_t i) {
  // Adds byte by byte from the last with carry, stopping once nothing is left to add: 0x00FF plus
  // 1 leaves 0x00 with carry 1, then 0x01, giving 0x0100; a carry out of the first byte is
  // dropped.
  for (size_t k = size; k-- > 0 && i != 0;) {
    uint64_t sum = counter[k] + (i & 0xFF);
    counter[k] = static_cast<uint8_t>(sum);
    i = (i >> 8) + (sum >> 8);
  }
}

}  // namespace

TDUDPageCipher::TDUDPageCipher(std::string password) : password_(std::move(password)) {}

TDUDPageCipher::TDUDPageCipher(const std::array<uint8_t, 32>& key, int sealSize)
    : key_(key.begin(), key.end()), sealSize_(sealSize) {}

TDUDPageCipher::~TDUDPageCipher() = default;

const BlockCipher* TDUDPageCipher::CipherFor(uint8_t algorithm) {
  auto it = ciphers_.find(algorithm);
  if (it == ciphers_.end()) {
    std::unique_ptr<BlockCipher> cipher;
    if (key_.empty()) {
      std::span<const uint8_t> password(reinterpret_cast<const uint8_t*>(password_.data()), password_.size());
      cipher = BlockCipher::FromPassword(algorithm, password);
    } else if (CipherKeySize(algorithm) <= key_.size()) {
      cipher = BlockCipher::Create(algorithm, std::span<const uint8_t>(key_).first(CipherKeySize(algorithm)));
    }
    // An unknown code, or a key shorter than the algorithm needs, caches a null cipher, so later
    // calls fail at once without rebuilding.
    it = ciphers_.emplace(algorithm, std::move(cipher)).first;
  }
  return it->second.get();
}

std::span<uint8_t> TDUDPageCipher::DataArea(std::span<uint8_t> page) const {
  // For a 1024-byte page with seal 0 this is bytes 40 to 1023, 984 bytes.
  return page.subspan(page_header::kSize, page.size() - page_header::kSize - static_cast<size_t>(sealSize_));
}

uint64_t TDUDPageCipher::RandomNonce() {
  uint8_t bytes[8];
  SecureRandomBytes(bytes);
  return LoadLE<uint64_t>(bytes);
}

bool TDUDPageCipher::Transform(uint8_t algorithm, uint64_t nonce, int32_t pageNo, std::span<uint8_t> bytes) {
  const BlockCipher* cipher = CipherFor(algorithm);
  if (cipher == nullptr) return false;
  const size_t blockSize = cipher->BlockSize();
  // The seed folds nonce and page number into one cipher block; its encryption starts the counter.
  std::array<uint8_t, 16> seedBytes{};
  StoreLE(seedBytes.data(), nonce);
  StoreLE(seedBytes.data() + 8, pageNo);
  std::array<uint8_t, kMaxBlock> start{};
  // With an 8-byte block, bytes 8..15 are XORed onto 0..7, so nonce and page number mix; a 16-byte
  // block takes the seed unchanged.
  for (size_t i = 0; i < seedBytes.size(); ++i) start[i % blockSize] ^= seedBytes[i];
  std::span<uint8_t> startBlock(start.data(), blockSize);
  cipher->EncryptBlock(startBlock, startBlock);
  std::array<uint8_t, kMaxBlock> counter{};
  std::array<uint8_t, kMaxBlock> keystream{};
  for (size_t offset = 0, i = 0; offset < bytes.size(); offset += blockSize, ++i) {
    std::copy_n(start.begin(), blockSize, counter.begin());
    AddToCounter(counter.data(), blockSize, i);
    cipher->EncryptBlock(std::span<const uint8_t>(counter.data(), blockSize), std::span<uint8_t>(keystream.data(), blockSize));
    // Only the last block may be partial: 984 bytes over 16-byte blocks use 61 full keystream
    // blocks and 8 bytes of the 62nd.
    size_t n = std::min(blockSize, bytes.size() - offset);
    for (size_t k = 0; k < n; ++k) bytes[offset + k] ^= keystream[k];
  }
  return true;
}

bool TDUDPageCipher::EncryptPage(int32_t pageNo, uint8_t algorithm, std::span<uint8_t> page) {
  std::span<uint8_t> data = DataArea(page);
  // The sealed format's seal covers the page; the CRC would only tell plain bytes apart.
  uint32_t crc = key_.empty() ? Crc32(0, data) : 0;
  uint64_t nonce = RandomNonce();
  // Header fields are written only after a successful transform, so a false return leaves the page
  // untouched.
  if (!Transform(algorithm, nonce, pageNo, data)) return false;
  StoreLE(page.data() + page_header::kDataCrc, crc);
  page[page_header::kEncryptedFlag] = 1;
  page[page_header::kAlgorithm] = algorithm;
  StoreLE(page.data() + page_header::kNonce, nonce);
  return true;
}

bool TDUDPageCipher::DecryptPage(int32_t pageNo, std::span<uint8_t> page) {
  std::span<uint8_t> data = DataArea(page);
  uint64_t nonce = LoadLE<uint64_t>(page.data() + page_header::kNonce);
  if (!Transform(page[page_header::kAlgorithm], nonce, pageNo, data)) return false;
  // With a key there is no CRC and success is assumed; after a failed CRC the data area is already
  // transformed.
  return !key_.empty() || Crc32(0, data) == LoadLE<uint32_t>(page.data() + page_header::kDataCrc);
}

void TDUDPageCipher::MarkPlain(std::span<uint8_t> page) {
  StoreLE<uint32_t>(page.data() + page_header::kDataCrc, 0);
  page[page_header::kEncryptedFlag] = 0;
  page[page_header::kAlgorithm] = 0;
  StoreLE<uint64_t>(page.data() + page_header::kNonce, 0);
}

bool TDUDPageCipher::IsStoredEncrypted(std::span<const uint8_t> page) {
  return page[page_header::kEncryptedFlag] == 1;
}

}  // namespace dud
