// Rewriting a database file crash-safely: every table is copied, with its records and indexes, into
// a new file beside it ("<file>.tmp", with the new password, cipher and file format), which
// replaces the file by one rename once it is complete and on disk. Until then the file is only
// read, so a rewrite that fails or dies half-way leaves the file as it was; the copy it leaves is
// removed when the file is next opened. Setting, changing or removing the password and converting
// the file format are such rewrites.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/dataset/database.h"
#include "engine/storage/pages/database_file_format.h"

namespace database_tool {

// What the rewritten file is.
struct RewriteTarget {
  std::string Password;
  uint8_t Algorithm = 0;
  dud::TDUDFileFormat Format;
};

// What a database file's header says of it. Raises std::runtime_error when it cannot be read.
struct StoredFormat {
  bool Sealed = false;
  bool Encrypted = false;
  uint8_t Algorithm = 0;  // meaningful when encrypted
};
StoredFormat ReadStoredFormat(const std::string& fileName);

// The database (closed, its Password the current one) is rewritten as `target` says. Raises when
// the file cannot be opened exclusively or a table does not copy; the file is then unchanged.
void RewriteDatabase(dud::TDUDDatabase& database, const RewriteTarget& target);

// The database gets `newPassword`, in its own file format; an empty one leaves the file
// unencrypted. The cipher is `algorithm` when given, else the file's own, else (a file without a
// password) Rijndael with a 256-bit key.
void ChangePassword(dud::TDUDDatabase& database, const std::string& newPassword,
                    std::optional<uint8_t> algorithm = std::nullopt);

// Whether the cipher is too weak to protect anything (single DES: a 56-bit key).
bool IsWeakCipher(uint8_t algorithm);

}  // namespace database_tool
