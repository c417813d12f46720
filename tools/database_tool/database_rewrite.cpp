/*
 * Rewrites a database file by copying all its tables into a fresh file created with the target
 * password, cipher and format, then putting that copy in the original's place. RewriteDatabase
 * opens the original exclusively, removes any stale copy, builds the new one through CopyTables,
 * closes the original and replaces it. On any failure the copy and its journal are removed.
 * ReadStoredFormat reads the header straight from disk, without opening a component.
 */
#include "tools/database_tool/database_rewrite.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/crypto/block_cipher.h"
#include "engine/dataset/file_replacement.h"
#include "engine/dataset/table_dataset.h"
#include "engine/storage/pages/rollback_journal.h"
#include "platform/os/file.h"
#include "platform/os/file_system.h"
#include "tools/database_tool/database_opening.h"

namespace database_tool {
namespace {

std::string CopyName(const std::string& fileName) {
  return fileName + ".tmp";
}

// Removes a copy and its rollback journal, the journal first so that none is ever left without
// its file.
void DiscardCopy(const std::string& copyName) {
  os::DeleteFile(dud::TDUDRollbackJournal::JournalName(copyName));
  os::DeleteFile(copyName);
}

void CopyTables(dud::TDUDDatabase& database, const std::string& copyName, const RewriteTarget& target) {
  std::vector<std::string> tableNames;
  database.EngineSession()->GetTableNames(tableNames);
  dud::TDUDDatabase copy(nullptr, NewDatabaseName());
  copy.SetSessionName(database.SessionName());
  copy.SetDatabaseName(copy.Name());
  copy.SetDatabaseFileName(copyName);
  copy.SetPassword(target.Password);
  copy.SetEncryptionAlgorithm(target.Algorithm);
  copy.SetFileFormat(target.Format);
  // Page size, pages per extent and the connection limit come from the original, so only the
  // password, cipher and format change.
  copy.SetPageSize(database.PageSize());
  copy.SetPagesPerExtent(database.PagesPerExtent());
  copy.SetMaxConnections(database.MaxConnections());
  copy.CreateDatabase();
  // Held open between the table copies, which reach the copy through components of their own.
  copy.SetConnected(true);
  for (const std::string& tableName : tableNames) {
    dud::TDUDTable table;
    table.SetSessionName(database.SessionName());
    table.SetDatabaseName(database.DatabaseName());
    table.SetTableName(tableName);
    dud::TDUDCopyTableOptions options;
    options.TargetFileName = copyName;
    options.TargetPassword = target.Password;
    std::string errors;
    // The first table that fails to copy stops the rewrite. RewriteDatabase then discards the
    // half-built copy.
    if (!table.CopyTable(tableName, options, errors))
      throw std::runtime_error("tabel " + tableName + " is niet gekopieerd: " + errors);
  }
  copy.SetConnected(false);
}

}  // namespace

StoredFormat ReadStoredFormat(const std::string& fileName) {
  os::File file;
  file.Open(fileName, os::FileAccess::Read, os::FileShare::DenyNone);
  std::array<uint8_t, dud::file_layout::kEncryptionBlockOffset + dud::file_layout::kEncryptionBlockSize> bytes{};
  // The header and encryption block are read in one read from the base offset that
  // FindDatabaseBase finds. An error or a short read means the file is not a database.
  const os::IoResult read = file.ReadAt(dud::FindDatabaseBase(file), bytes);
  if (read.error != 0 || read.transferred != bytes.size())
    throw std::runtime_error(fileName + " is geen databasebestand");
  const auto header = dud::TDUDDatabaseHeader::Decode(std::span<const uint8_t, dud::file_layout::kHeaderSize>(
      bytes.data(), dud::file_layout::kHeaderSize));
  // Decoding the encryption block takes the sealed flag from the header.
  const auto block = dud::TDUDEncryptionBlock::Decode(
      std::span<const uint8_t, dud::file_layout::kEncryptionBlockSize>(
          bytes.data() + dud::file_layout::kEncryptionBlockOffset, dud::file_layout::kEncryptionBlockSize),
      header.Sealed());
  return {header.Sealed(), header.encrypted != 0, block.algorithm};
}

bool IsWeakCipher(uint8_t algorithm) {
  return algorithm == dud::kEncryptionDes;
}

void ChangePassword(dud::TDUDDatabase& database, const std::string& newPassword, std::optional<uint8_t> algorithm) {
  const StoredFormat stored = ReadStoredFormat(database.DatabaseFileName());
  RewriteTarget target;
  target.Password = newPassword;
  // Example: an unencrypted file given a password without an algorithm gets Rijndael 256. An
  // encrypted file keeps its own algorithm. An algorithm passed in is always used.
  target.Algorithm = algorithm.value_or(stored.Encrypted ? stored.Algorithm : dud::kEncryptionRijndael256);
  target.Format.Sealed = stored.Sealed;
  RewriteDatabase(database, target);
}

void RewriteDatabase(dud::TDUDDatabase& database, const RewriteTarget& target) {
  const std::string copyName = CopyName(database.DatabaseFileName());
  // The file is opened exclusively for the copy. The ReadOnly check below stops the rewrite when
  // the engine opened it read-only.
  database.SetExclusive(true);
  database.SetConnected(true);
  try {
    if (database.ReadOnly())
      throw std::runtime_error(database.DatabaseFileName() + " kan niet geschreven worden");
    // A copy left at this name by an earlier rewrite is removed before a new one is created there.
    DiscardCopy(copyName);
    CopyTables(database, copyName, target);
    // The original is closed before the copy takes its place.
    database.SetConnected(false);
    dud::ReplaceFileByCopy(copyName, database.DatabaseFileName());
  } catch (...) {
    database.SetConnected(false);
    DiscardCopy(copyName);
    throw;
  }
  // After a successful replace the copy has become the file. Only a journal under the copy's name
  // may remain, and it is removed here.
  os::DeleteFile(dud::TDUDRollbackJournal::JournalName(copyName));
}

}  // namespace database_tool
