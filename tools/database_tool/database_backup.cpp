#include "tools/database_tool/database_backup.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/errors.h"
#include "engine/dataset/table_dataset.h"
#include "engine/storage/locks/table_lock_types.h"
#include "engine/storage/tables/disk_database_data.h"
#include "platform/os/file.h"
#include "platform/os/file_system.h"

namespace database_tool {
namespace {

// "Maximum connections quantity exceeded or database is open in single-user mode".
constexpr int32_t kNoSessionSlot = 20094;
// A read lock is waited for up to 250 x 20 ms: a post or commit holds the write lock only briefly.
constexpr int kReadLockAttempts = 250;
constexpr int kReadLockPauseMs = 20;
constexpr size_t kCopyChunk = 1 << 20;

void Connect(dud::TDUDDatabase& database) {
  database.SetMultiUser(true);
  try {
    database.SetConnected(true);
    return;
  } catch (const dud::EDUDException& e) {
    if (e.NativeError() != kNoSessionSlot) throw;
  }
  database.SetMultiUser(false);
  database.SetConnected(true);
}

// Every table open and read-locked for as long as this lives.
class ReadLockedTables {
 public:
  explicit ReadLockedTables(dud::TDUDDatabase& database) {
    std::vector<std::string> names;
    database.EngineSession()->GetTableNames(names);
    for (const std::string& name : names) {
      auto table = std::make_unique<dud::TDUDTable>();
      table->SetSessionName(database.SessionName());
      table->SetDatabaseName(database.DatabaseName());
      table->SetTableName(name);
      table->SetReadOnly(true);
      try {
        table->Open();
      } catch (const std::exception&) {
        // A table that cannot be opened (a damaged one) cannot be written by anyone either.
        continue;
      }
      if (!table->Cursor()->LockTable(dud::ltRead, kReadLockAttempts, kReadLockPauseMs))
        throw std::runtime_error("tabel " + name + " blijft vergrendeld door een ander programma");
      tables_.push_back(std::move(table));
    }
  }
  ~ReadLockedTables() {
    for (auto& table : tables_) {
      try {
        table->Cursor()->UnlockTable(dud::ltRead, false);
      } catch (const std::exception&) {
        // The lock goes with the connection when the database closes.
      }
    }
  }
  ReadLockedTables(const ReadLockedTables&) = delete;
  ReadLockedTables& operator=(const ReadLockedTables&) = delete;

 private:
  std::vector<std::unique_ptr<dud::TDUDTable>> tables_;
};

// The database lock of the file held for as long as this lives: no commit writes meanwhile.
class CommitsHeldOff {
 public:
  explicit CommitsHeldOff(dud::TDUDDatabase& database) {
    auto* disk = dynamic_cast<dud::TDUDDiskDatabaseData*>(database.EngineSession()->Database());
    if (disk == nullptr) throw std::runtime_error("alleen een databasebestand kan gekopieerd worden");
    pages_ = &disk->Pages();
    if (!pages_->TryLockDatabase())
      throw std::runtime_error("het bestand blijft vergrendeld door een commit");
  }
  ~CommitsHeldOff() { pages_->UnlockDatabase(); }
  CommitsHeldOff(const CommitsHeldOff&) = delete;
  CommitsHeldOff& operator=(const CommitsHeldOff&) = delete;

 private:
  dud::TDUDDiskPageManager* pages_ = nullptr;
};

void CopyBytes(const std::string& fileName, const std::string& copyName) {
  os::File source;
  source.Open(fileName, os::FileAccess::Read, os::FileShare::DenyNone);
  os::File copy;
  copy.Create(copyName, os::FileShare::Exclusive);
  const uint64_t size = source.Size();
  std::vector<uint8_t> buffer(kCopyChunk);
  for (uint64_t offset = 0; offset < size; offset += buffer.size()) {
    const size_t length = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - offset));
    std::span<uint8_t> chunk(buffer.data(), length);
    const os::IoResult read = source.ReadAt(offset, chunk);
    if (read.transferred != length) throw std::runtime_error("kan " + fileName + " niet lezen");
    const os::IoResult written = copy.WriteAt(offset, chunk);
    if (written.transferred != length) throw std::runtime_error("kan " + copyName + " niet schrijven");
  }
  copy.Flush();
  copy.Close();
}

}  // namespace

void BackupDatabase(dud::TDUDDatabase& database, const std::string& copyName) {
  const std::string& fileName = database.DatabaseFileName();
  std::error_code ignored;
  if (std::filesystem::equivalent(fileName, copyName, ignored))
    throw std::runtime_error("de kopie kan het bestand zelf niet zijn");
  const std::string partName = copyName + ".tmp";
  Connect(database);
  try {
    {
      ReadLockedTables tables(database);
      CommitsHeldOff commits(database);
      CopyBytes(fileName, partName);
    }
    if (!os::RenameFile(partName, copyName)) throw std::runtime_error("kan " + copyName + " niet schrijven");
  } catch (...) {
    os::DeleteFile(partName);
    database.SetConnected(false);
    throw;
  }
  database.SetConnected(false);
}

}  // namespace database_tool
