// Page encryption of a database file. The data area of a page (everything after its 40-byte header)
// is encrypted in counter mode over the block cipher of the algorithm code: the counter starts at
// the cipher's encryption of a seed made of a 64-bit nonce and the page number, and keystream
// block i is the encryption of that start plus i. Counter mode keeps the length (a data area is
// no multiple of the cipher block) and needs only the cipher's forward direction.
//
// Every write draws a fresh random nonce, so equal pages, and one page written twice, never
// encrypt equally. A stored page records in its header:
//   offset 14  CRC-32 of the plain data area (version 4.9 only; the sealed format seals the page)
//   offset 18  1: the data area is stored encrypted (0: stored plain; no trial decryption needed)
//   offset 20  the algorithm code it was encrypted with
//   offset 32  the 64-bit nonce
// The check bytes of the encryption block are encrypted the same way under their own nonce with
// the page number -1 (version 4.9; the sealed format keeps a key check instead).
//
// Version 4.9 keys each cipher with the hash of the password its code names; the sealed format
// with the cipher key derived from the password (key_derivation.h), and leaves the page's seal,
// its last bytes, out of the data area.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace dud {

class BlockCipher;

class TDUDPageCipher {
 public:
  // Version 4.9: keys hashed from the password.
  explicit TDUDPageCipher(std::string password);
  // Sealed format: keys cut from the derived cipher key; the data area ends `sealSize` bytes
  // before the page.
  TDUDPageCipher(const std::array<uint8_t, 32>& key, int sealSize);
  ~TDUDPageCipher();
  TDUDPageCipher(const TDUDPageCipher&) = delete;
  TDUDPageCipher& operator=(const TDUDPageCipher&) = delete;

  // Encrypts the page image's data area in place and fills the header fields above. False when
  // the code names no cipher (the page is then left as it was).
  bool EncryptPage(int32_t pageNo, uint8_t algorithm, std::span<uint8_t> page);
  // Decrypts a page image stored encrypted, in place. False when its algorithm names no cipher
  // or (version 4.9) the decrypted data fails the CRC (wrong password or a damaged page).
  bool DecryptPage(int32_t pageNo, std::span<uint8_t> page);
  // Marks a page image as stored plain (clears the fields above).
  static void MarkPlain(std::span<uint8_t> page);
  static bool IsStoredEncrypted(std::span<const uint8_t> page);

  // Counter-mode transformation of any bytes (it is its own inverse). False for an unknown code.
  bool Transform(uint8_t algorithm, uint64_t nonce, int32_t pageNo, std::span<uint8_t> bytes);
  static uint64_t RandomNonce();

 private:
  const BlockCipher* CipherFor(uint8_t algorithm);
  std::span<uint8_t> DataArea(std::span<uint8_t> page) const;

  // Version 4.9: the password; sealed format: the cipher key.
  std::string password_;
  std::vector<uint8_t> key_;
  int sealSize_ = 0;
  std::map<uint8_t, std::unique_ptr<BlockCipher>> ciphers_;
};

}  // namespace dud
