// The seals of the sealed file format (database_file_format.h). Every page ends with a 16-byte seal
// over the file identifier, the page number (32-bit little-endian) and the page's bytes except the
// change stamp (header bytes 4..7) and the seal itself. The stamp is left out because it carries no
// data and is written straight into the file when a page is freed. A page whose header byte 19 is
// 1 has only its 40-byte header sealed: the data of direct-access files, which processes change in
// place byte by byte, cannot carry a seal of the whole page.
//
// A plain file seals with a checksum (the engine's CRC-32, crc32.h, started at all ones; then 12
// zero bytes): damage shows, and a page written at the wrong place. An encrypted file seals with HMAC-SHA256
// under its seal key, cut to 16 bytes, over the bytes as stored (encrypted): encrypt-then-MAC, so that a page
// changed, moved to another place or file, or written by someone without the password is refused before it is
// decrypted.
//
// The header (bytes 0..59 with the encryption block) has a checksum at 60, checked before the key
// is derived (a damaged round count must not make opening hang), and for an encrypted file a
// 12-byte tag at 64 under the seal key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/crypto/key_derivation.h"
#include "engine/crypto/message_authentication.h"
#include "engine/storage/pages/database_file_format.h"

namespace dud {

// The keys of an encrypted sealed file: PBKDF2 of the password with the block's salt and rounds
// gives the master key; the cipher key, the seal key and the key check (kept in the file, so that
// a wrong password is told from a damaged page) are each its HMAC over a label of their own.
struct TDUDSealedFileKeys {
  DerivedKey Cipher;
  DerivedKey Seal;
  DerivedKey Check;

  static TDUDSealedFileKeys Derive(const std::string& password, const TDUDEncryptionBlock& block);
};

class TDUDPageSeal {
 public:
  static constexpr int kSize = file_layout::kPageSealSize;
  using FileID = std::array<uint8_t, file_layout::kFileIDSize>;
  using HeaderBytes = std::span<const uint8_t, file_layout::kHeaderSize>;
  using BlockBytes = std::span<const uint8_t, file_layout::kEncryptionBlockSize>;

  // Checksums without a key (a plain file), tags with one (an encrypted file).
  TDUDPageSeal(const FileID& fileID, const std::optional<DerivedKey>& key);

  bool Keyed() const { return mac_.has_value(); }
  void SealPage(int32_t pageNo, std::span<uint8_t> page);
  bool PageIntact(int32_t pageNo, std::span<const uint8_t> page);
  // A page never written: zeros but for the change stamp (the file grew over it, and it may have
  // been freed since). It holds nothing, and is read as an empty page of type 0.
  static bool NeverWritten(std::span<const uint8_t> page);

  // Fills the header's checksum and, when keyed, its tag.
  void SealHeader(std::span<uint8_t, file_layout::kHeaderSize> header, BlockBytes block);
  static bool HeaderChecksumIntact(HeaderBytes header, BlockBytes block);
  // True for a seal without a key (plain files have no header tag).
  bool HeaderTagIntact(HeaderBytes header, BlockBytes block);

 private:
  void PageSeal(int32_t pageNo, std::span<const uint8_t> page, std::span<uint8_t, kSize> seal);

  FileID fileID_;
  // None for a plain file.
  std::optional<MessageTag> mac_;
};

}  // namespace dud
