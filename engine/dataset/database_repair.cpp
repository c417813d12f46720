// Repairing a database file: every table is copied, with its records and indexes, into a new file
// beside it ("<file>.tmp"), which then takes the file's name by one rename, the original keeping
// a backup name. Until that rename the file itself is only read, and held exclusively, so a
// repair that fails, is stopped or dies half-way leaves it as it was, and nobody opens it in
// between; the copy it leaves behind is removed by the next repair or the next opening of the
// file.
#include <string>
#include <vector>

#include "engine/core/error_table.h"
#include "engine/core/errors.h"
#include "engine/dataset/database.h"
#include "engine/dataset/database_prompts.h"
#include "engine/dataset/file_replacement.h"
#include "engine/dataset/table_dataset.h"
#include "engine/storage/pages/database_file_format.h"
#include "engine/storage/pages/rollback_journal.h"
#include "engine/storage/tables/disk_database_data.h"
#include "platform/os/file_system.h"
#include "platform/os/random.h"

namespace dud {
namespace {

std::string RepairCopyName(const std::string& fileName) { return fileName + ".tmp"; }

std::string NoteOf(const std::exception& error) { return std::string(error.what()) + "\r\n"; }

// Removes a copy and its rollback journal, the journal first so that none is ever left without
// its file.
void DiscardCopy(const std::string& copyName) {
  os::DeleteFile(TDUDRollbackJournal::JournalName(copyName));
  os::DeleteFile(copyName);
}

// Where a repair reports: its events, or the wait form when none of them is assigned and the
// database is not silent.
class RepairProgress {
 public:
  explicit RepairProgress(TDUDDatabase& database)
      : database_(database),
        waitForm_(!database.BeforeRepair && !database.OnRepairProgress && !database.AfterRepair &&
                  !database.SilentMode()) {}

  void Start() {
    if (database_.BeforeRepair) database_.BeforeRepair(database_);
    if (waitForm_) DatabasePrompts().StartWait("Repairing Database...");
  }
  // False once the handler or the user stops the repair.
  bool Report(int percent) {
    bool continueRepair = true;
    if (database_.OnRepairProgress)
      database_.OnRepairProgress(database_, percent, continueRepair);
    else if (waitForm_)
      continueRepair = DatabasePrompts().WaitProgress(percent);
    return continueRepair;
  }
  void Finish() {
    if (waitForm_) DatabasePrompts().FinishWait();
    if (database_.AfterRepair) database_.AfterRepair(database_);
  }

 private:
  TDUDDatabase& database_;
  const bool waitForm_;
};

// The database opened exclusively and silently for the time of the copy; both settings are
// restored and the database closed again when it ends, and so is the read-only setting, which the
// opening sets when the file is read-only (a half-written one is).
class ExclusiveSilentOpening {
 public:
  explicit ExclusiveSilentOpening(TDUDDatabase& database)
      : database_(database),
        exclusive_(database.Exclusive()),
        silent_(database.SilentMode()),
        readOnly_(database.ReadOnly()) {
    database.SetExclusive(true);
    database.SetSilentMode(true);
    try {
      database.SetConnected(true);
    } catch (...) {
      Restore();
      throw;
    }
  }
  ~ExclusiveSilentOpening() {
    try {
      database_.SetConnected(false);
    } catch (const std::exception&) {
      // Only reached when the repair already failed: that failure is the one reported.
    }
    Restore();
  }
  ExclusiveSilentOpening(const ExclusiveSilentOpening&) = delete;
  ExclusiveSilentOpening& operator=(const ExclusiveSilentOpening&) = delete;

 private:
  void Restore() {
    database_.SetExclusive(exclusive_);
    database_.SetSilentMode(silent_);
    database_.SetReadOnly(readOnly_);
  }

  TDUDDatabase& database_;
  const bool exclusive_;
  const bool silent_;
  const bool readOnly_;
};

// Copies one table of the open database into the copy, reporting progress from `progressMin` to
// `progressMax`. Failures are noted, records that cannot be copied skipped with a note and counted
// in `losses`.
bool CopyTableInto(TDUDDatabase& database, const std::string& tableName, const std::string& copyName,
                   int progressMin, int progressMax, RepairProgress& progress, std::string& errors,
                   TDUDCopyLosses& losses) {
  TDUDTable table;
  table.SetSessionName(database.SessionName());
  table.SetDatabaseName(database.DatabaseName());
  table.SetTableName(tableName);
  try {
    // Opening the table lets the storage mend what it can before its records are read.
    table.Open();
    table.Close();
  } catch (const std::exception& e) {
    errors += NoteOf(e);
    return false;
  }
  table.OnCopyProgress = [&progress](TDUDTable&, int percent, bool& continueCopy) {
    continueCopy = progress.Report(percent);
  };
  TDUDCopyTableOptions options;
  options.TargetFileName = copyName;
  options.TargetPassword = database.Password();
  options.IgnoreErrors = true;
  options.ProgressMin = progressMin;
  options.ProgressMax = progressMax;
  return table.CopyTable(tableName, options, errors, losses);
}

// Copies every table of the open database into a new file of the same settings. Returns whether
// every table copied; the copy is closed either way.
bool CopyTablesInto(TDUDDatabase& database, const std::string& copyName, RepairProgress& progress,
                    std::string& errors, TDUDRepairReport& report) {
  std::vector<std::string> tableNames;
  database.EngineSession()->GetTableNames(tableNames);
  TDUDDatabase copy(nullptr, "TempDatabase" + std::to_string(os::RandomBelow(1000000)));
  copy.SetSessionName(database.SessionName());
  copy.SetDatabaseName(copy.Name());
  copy.SetDatabaseFileName(copyName);
  copy.SetPassword(database.Password());
  copy.SetEncryptionAlgorithm(database.EncryptionAlgorithm());
  copy.SetPageSize(database.PageSize());
  copy.SetPagesPerExtent(database.PagesPerExtent());
  copy.SetMaxConnections(database.MaxConnections());
  copy.CreateDatabase();
  // Held open between the table copies, which reach the copy through components of their own.
  copy.SetConnected(true);
  const int count = static_cast<int>(tableNames.size());
  for (int i = 0; i < count; ++i) {
    TDUDCopyLosses losses;
    const bool copied = CopyTableInto(database, tableNames[i], copyName, i * 100 / count, (i + 1) * 100 / count,
                                      progress, errors, losses);
    report.Tables.push_back({tableNames[i], losses.RecordsDropped, losses.FieldsEmptied});
    if (!copied) return false;
  }
  progress.Report(100);
  copy.SetConnected(false);
  return true;
}

// The held file takes the copy's contents and keeps its own under a backup name.
bool ReplaceKeepingBackup(const std::string& copyName, const std::string& fileName, std::string& errors,
                          TDUDRepairReport& report) {
  const std::string backupName = FreeBackupName(fileName);
  try {
    ReplaceHeldFileKeepingBackup(copyName, fileName, backupName);
  } catch (const std::exception& e) {
    errors += NoteOf(e);
    return false;
  }
  report.BackupFileName = backupName;
  return true;
}

const TDUDDiskPageManager* DiskPages(TDUDLocalSession& session) {
  auto* disk = dynamic_cast<TDUDDiskDatabaseData*>(session.Database());
  return disk != nullptr ? &disk->Pages() : nullptr;
}

bool IsOldFormat(TDUDLocalSession& session) {
  const TDUDDiskPageManager* pages = DiskPages(session);
  return pages != nullptr && !(pages->Header().version >= file_layout::kOldestCurrentVersion);
}

// A file read-only for any reason but the half-written commit that the repair is there to mend.
bool MustNotBeReplaced(TDUDLocalSession& session, bool readOnly) {
  const TDUDDiskPageManager* pages = DiskPages(session);
  return readOnly && !(pages != nullptr && pages->HalfWritten());
}

}  // namespace

void TDUDDatabase::DiscardRepairLeftovers() const { DiscardCopy(RepairCopyName(databaseFileName_)); }

bool TDUDDatabase::RepairDatabase(std::string& errors) {
  TDUDRepairReport report;
  return RepairDatabase(errors, report);
}

bool TDUDDatabase::RepairDatabase(std::string& errors, TDUDRepairReport& report) {
  report = {};
  if (databaseName_.empty()) Fail("Database name missing");
  CheckClosed();
  if (IsBuiltIn() || !os::FileExists(databaseFileName_))
    Fail("Database file '" + databaseFileName_ + "' does not exist");
  const std::string copyName = RepairCopyName(databaseFileName_);
  RepairProgress progress(*this);
  progress.Start();
  bool repaired = false;
  try {
    // Opened before the copy is made and held until the copy has the file's name: meanwhile
    // another process can neither open the file (and go on working in one that loses its name)
    // nor take the copy for the leftover of a dead repair.
    ExclusiveSilentOpening opening(*this);
    // The copy would replace a file that must not be written.
    if (MustNotBeReplaced(*engineSession_, readOnly_)) RaiseError(30955, databaseFileName_);
    DiscardCopy(copyName);
    repaired = CopyTablesInto(*this, copyName, progress, errors, report) &&
               ReplaceKeepingBackup(copyName, databaseFileName_, errors, report);
  } catch (...) {
    DiscardCopy(copyName);
    progress.Finish();
    throw;
  }
  if (!repaired) {
    DiscardCopy(copyName);
    if (errors.empty()) errors = ErrorText(30937);
  }
  progress.Finish();
  return repaired;
}

void TDUDDatabase::OfferRepair() {
  bool repair = IsOldFormat(*engineSession_);
  if (repair)
    DatabasePrompts().ShowInformation(
        "Database file you are opening is of old format. It will be converted to the current Vorkante Database "
        "format now. It is recommended to make a backup of the database before continuing.");
  else if (OnNeedRepair)
    OnNeedRepair(*this, repair);
  else
    repair = DatabasePrompts().Confirm("Database file was not correctly closed last time. Do you want to repair it?");
  if (!repair) return;
  Close();
  std::string errors;
  repairWithoutAsking_ = true;
  try {
    RepairDatabase(errors);
  } catch (const std::exception&) {
    repairWithoutAsking_ = false;
    RaiseError(20238);
  }
  repairWithoutAsking_ = false;
  if (!errors.empty()) DatabasePrompts().ShowWarning(errors);
  ConnectEngineSession();
}

}  // namespace dud
