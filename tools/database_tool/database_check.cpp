/*
 * Checks a database file for damage in two passes. A raw page pass runs through a page manager of
 * its own. A table pass reads every record and field and walks every index. When another program
 * holds the file, CheckDatabase backs it up to a temporary copy, checks the copy and deletes it.
 * Findings collect as text lines in the report, and each table's walk stops after a fixed number
 * of its own findings.
 */
#include "tools/database_tool/database_check.h"

#include <cstring>
#include <set>

#include "engine/dataset/table_dataset.h"
#include "engine/storage/pages/disk_page_manager.h"
#include "engine/storage/pages/page.h"
#include "platform/db/field.h"
#include "platform/os/file_system.h"
#include "platform/os/temporary_files.h"
#include "tools/database_tool/database_backup.h"

namespace database_tool {
namespace {

// Past this many findings in one table the rest of it is not walked: it is damaged either way.
constexpr size_t kProblemsPerTable = 20;
// Only the first four bytes are compared, so the string's terminator is not part of the signature.
constexpr char kPageMagic[] = "DUDP";

void CheckPages(const std::string& fileName, const std::string& password,
                std::vector<std::string>& problems) {
  dud::TDUDDiskPageManager pages;
  bool multiUser = false, needsRepair = false, readOnly = true;
  // This page manager opens the file read-only, apart from the component's session. needsRepair
  // comes back set when the file shows an interrupted commit.
  pages.OpenDatabaseFile(fileName, password, 0, multiUser, false, needsRepair, readOnly);
  if (needsRepair) problems.push_back("het bestand werd niet correct gesloten: een commit werd onderbroken");
  dud::TDUDFreeSpaceMap& map = pages.FreeSpaceMap();
  constexpr int32_t kReader = 0;
  const int32_t total = pages.GetTotalPageCount();
  for (int32_t pageNo = 0; pageNo < total; ++pageNo) {
    // Pages the manager does not count as ordinary, and pages the free-space map marks unused, are
    // skipped. Only pages in use must carry a valid header.
    if (!pages.IsOrdinaryPage(pageNo) || !map.IsPageUsed(pageNo)) continue;
    try {
      dud::TDUDPage& page = pages.GetPage(kReader, pageNo, dud::kAnyPageType);
      // The signature and type are read before the page is released. A GetPage that throws is
      // caught below and recorded as a finding for that page number.
      const bool hasMagic = std::memcmp(page.Buffer() + dud::page_header::kMagic, kPageMagic, 4) == 0;
      const uint16_t type = page.PageType();
      pages.ReleasePage(page);
      if (!hasMagic)
        problems.push_back("pagina " + std::to_string(pageNo) + ": geen paginahandtekening");
      else if (type < dud::ptEmpty || type > dud::ptTableIndex)
        problems.push_back("pagina " + std::to_string(pageNo) + ": onbekend paginatype " +
                           std::to_string(type));
    } catch (const std::exception& e) {
      problems.push_back("pagina " + std::to_string(pageNo) + ": " + e.what());
    }
  }
  pages.CloseDatabaseFile();
}

// Walks one table read-only. It first walks the records and collects their bookmarks, then walks
// every non-temporary index, whose bookmarks must equal that set. Findings go into the shared
// list, and firstProblem_ marks where this table's findings start, so TooMany counts only this
// table's own findings.
class TableWalk {
 public:
  TableWalk(dud::TDUDDatabase& database, const std::string& tableName, std::vector<std::string>& problems)
      : tableName_(tableName), problems_(problems), firstProblem_(problems.size()) {
    table_.SetSessionName(database.SessionName());
    table_.SetDatabaseName(database.DatabaseName());
    table_.SetTableName(tableName);
    table_.SetReadOnly(true);
  }

  void Run() {
    try {
      table_.Open();
    } catch (const std::exception& e) {
      Note(std::string("kan niet geopend worden: ") + e.what());
      return;
    }
    // A table that could be read only partly still returns the records it reached. The index
    // comparisons below then run against that partial set.
    const std::set<db::TBookmark> records = WalkRecords();
    if (TooMany()) return;
    std::vector<std::string> indexes;
    try {
      table_.UpdateIndexDefs();
      // Temporary index definitions are left out. Every other definition is walked.
      for (int i = 0; i < table_.AdvIndexDefs().Count(); ++i)
        if (!table_.AdvIndexDefs().Item(i).Temporary) indexes.push_back(table_.AdvIndexDefs().Item(i).Name);
    } catch (const std::exception& e) {
      Note(std::string("indexdefinities onleesbaar: ") + e.what());
    }
    for (const std::string& index : indexes) {
      if (TooMany()) return;
      WalkIndex(index, records);
    }
  }

 private:
  void Note(const std::string& what) { problems_.push_back("tabel " + tableName_ + ": " + what); }
  // Example: with 5 findings already in the list before this table, the walk stops once the list
  // holds 25.
  bool TooMany() const { return problems_.size() - firstProblem_ >= kProblemsPerTable; }

  // Reads every field of the current record; a field that cannot be read is noted.
  void ReadFields(int64_t recordNo) {
    for (int i = 0; i < table_.FieldCount(); ++i) {
      const db::TField& field = table_.Fields(i);
      try {
        (void)field.Value();
      } catch (const std::exception& e) {
        Note("record " + std::to_string(recordNo) + ", veld " + field.FieldName() + ": " + e.what());
      }
    }
  }

  // The records in physical order, every field read.
  std::set<db::TBookmark> WalkRecords() {
    std::set<db::TBookmark> records;
    int64_t recordNo = 0;
    try {
      // TooMany in the loop condition cuts the walk at the limit. An exception ends it, since the
      // walk never tries to move past a record it cannot reach.
      for (table_.First(); !table_.Eof() && !TooMany(); table_.Next()) {
        ++recordNo;
        records.insert(table_.GetBookmark());
        ReadFields(recordNo);
      }
    } catch (const std::exception& e) {
      // recordNo holds the number of records reached when the failure came.
      Note("na record " + std::to_string(recordNo) + " onleesbaar: " + e.what());
    }
    return records;
  }

  void WalkIndex(const std::string& index, const std::set<db::TBookmark>& records) {
    std::set<db::TBookmark> listed;
    int64_t entries = 0;
    try {
      table_.SetIndexName(index);
      for (table_.First(); !table_.Eof(); table_.Next()) {
        ++entries;
        // A bookmark seen twice ends this index at once, without the count comparison.
        if (!listed.insert(table_.GetBookmark()).second) {
          Note("index " + index + " noemt een record twee keer");
          return;
        }
      }
    } catch (const std::exception& e) {
      Note("index " + index + " onleesbaar na " + std::to_string(entries) + " items: " + e.what());
      return;
    }
    // Set equality catches both missing entries and entries that name records the record walk did
    // not see. The message gives only the two counts, which can be equal even when the sets
    // differ.
    if (listed != records)
      Note("index " + index + " noemt " + std::to_string(listed.size()) + " records, de tabel heeft er " +
           std::to_string(records.size()));
  }

  const std::string tableName_;
  std::vector<std::string>& problems_;
  const size_t firstProblem_;
  dud::TDUDTable table_;
};

CheckReport CheckFile(dud::TDUDDatabase& database) {
  CheckReport report;
  // Connected first: a commit that a crash interrupted is rolled back before the pages are read.
  database.SetConnected(true);
  try {
    // The page pass takes the file name and password rather than the component, because it opens
    // the file with its own page manager while the component stays connected.
    CheckPages(database.DatabaseFileName(), database.Password(), report.problems);
    database.EngineSession()->GetTableNames(report.tables);
    // Each table gets a fresh TableWalk, constructed and run in one statement.
    for (const std::string& tableName : report.tables) TableWalk(database, tableName, report.problems).Run();
  } catch (...) {
    database.SetConnected(false);
    throw;
  }
  database.SetConnected(false);
  return report;
}

// Another program holds the file when this single-user opening got it read-only although the
// file itself may be written.
bool InUseElsewhere(dud::TDUDDatabase& database) {
  database.SetConnected(true);
  const bool readOnly = database.ReadOnly();
  database.SetConnected(false);
  return readOnly && !os::IsFileReadOnly(database.DatabaseFileName());
}

}  // namespace

CheckReport CheckDatabase(dud::TDUDDatabase& database) {
  // A file that no other program holds is checked in place.
  if (!InUseElsewhere(database)) return CheckFile(database);
  const std::string copyName = os::TemporaryFileName();
  try {
    BackupDatabase(database, copyName);
    // The copy gets a component name of its own, the original's session and the original's
    // password, since the backup keeps the file's password.
    dud::TDUDDatabase copy(nullptr, database.Name() + "Copy");
    copy.SetSessionName(database.SessionName());
    copy.SetDatabaseName(copy.Name());
    copy.SetDatabaseFileName(copyName);
    copy.SetPassword(database.Password());
    copy.SetSilentMode(true);
    CheckReport report = CheckFile(copy);
    report.walkedCopy = true;
    // The copy is deleted here on success and in the handler below on failure, so no temporary
    // file outlives the check.
    os::DeleteFile(copyName);
    return report;
  } catch (...) {
    os::DeleteFile(copyName);
    throw;
  }
}

}  // namespace database_tool
