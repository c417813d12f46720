/*
 * Rewrites a database into a new file under a new password and then puts that file in its place.
 * ChangePassword opens the file exclusively and removes any leftover copy. CopyTables then builds
 * a new file with the source's page layout and copies every table into it, and only after the
 * source is closed does ReplaceFileByCopy move the copy over it. Any exception closes the source,
 * removes the copy and its journal, and is rethrown, so the caller sees the failure with the file
 * as it was.
 */
#include "tools/database_tool/password_change.h"

#include <stdexcept>
#include <vector>

#include "engine/crypto/block_cipher.h"
#include "engine/dataset/file_replacement.h"
#include "engine/dataset/table_dataset.h"
#include "engine/storage/pages/rollback_journal.h"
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

void CopyTables(dud::TDUDDatabase& database, const std::string& copyName, const std::string& newPassword) {
  std::vector<std::string> tableNames;
  database.EngineSession()->GetTableNames(tableNames);
  dud::TDUDDatabase copy(nullptr, NewDatabaseName());
  copy.SetSessionName(database.SessionName());
  copy.SetDatabaseName(copy.Name());
  copy.SetDatabaseFileName(copyName);
  copy.SetPassword(newPassword);
  // An encrypted source keeps its algorithm and an unencrypted one gets Rijndael 256. Page size,
  // pages per extent and connection limit are copied so the new file has the same layout.
  const bool encrypted = !database.Password().empty();
  copy.SetEncryptionAlgorithm(encrypted ? database.EncryptionAlgorithm() : dud::kEncryptionRijndael256);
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
    options.TargetPassword = newPassword;
    std::string errors;
    // CopyTable reports its failure in errors; one failed table aborts the whole change, and
    // ChangePassword's handler then removes the copy.
    if (!table.CopyTable(tableName, options, errors))
      throw std::runtime_error("tabel " + tableName + " is niet gekopieerd: " + errors);
  }
  copy.SetConnected(false);
}

}  // namespace

void ChangePassword(dud::TDUDDatabase& database, const std::string& newPassword) {
  const std::string copyName = CopyName(database.DatabaseFileName());
  database.SetExclusive(true);
  database.SetConnected(true);
  try {
    // Checked after the exclusive connect, so a file that cannot be written is refused before any
    // copy exists.
    if (database.ReadOnly())
      throw std::runtime_error(database.DatabaseFileName() + " kan niet geschreven worden");
    // Clears a copy left by an earlier interrupted run, so the new copy is made from scratch.
    DiscardCopy(copyName);
    CopyTables(database, copyName, newPassword);
    // The source is closed before ReplaceFileByCopy moves the copy over its file name.
    database.SetConnected(false);
    dud::ReplaceFileByCopy(copyName, database.DatabaseFileName());
  } catch (...) {
    database.SetConnected(false);
    DiscardCopy(copyName);
    throw;
  }
  // After the rename no file has the copy's name, but a journal under that name may remain; it is
  // removed here.
  os::DeleteFile(dud::TDUDRollbackJournal::JournalName(copyName));
}

}  // namespace database_tool
