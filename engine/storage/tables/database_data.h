// Base of every database object: the sessions connected to it, the table objects it owns and one
// re-entrant lock that serialises all table, record, index and BLOB work on it. Every database
// object is entered in a process-wide list while it exists.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/storage/tables/cursor_state.h"
#include "engine/storage/tables/session_data.h"
#include "engine/storage/tables/view_list.h"

namespace dud {

class TDUDPageManager;
class TDUDTableData;

class TDUDDatabaseData {
 public:
  explicit TDUDDatabaseData(std::string name);
  virtual ~TDUDDatabaseData();
  TDUDDatabaseData(const TDUDDatabaseData&) = delete;
  TDUDDatabaseData& operator=(const TDUDDatabaseData&) = delete;

  const std::string& DatabaseName() const { return name_; }
  bool MultiUser() const { return multiUser_; }
  std::recursive_mutex& Lock() { return lock_; }

  virtual void ConnectSession(TDUDSessionData& session);
  virtual void DisconnectSession(TDUDSessionData& session);
  size_t SessionCount();
  virtual void GetTableNames(std::vector<std::string>& names);
  // Makes a new table object named after the cursor's table name and registers it.
  virtual TDUDTableData& CreateTableData(const TDUDCursorState& cursor) = 0;
  // The registered table whose name equals the cursor's table name ignoring case, or none.
  virtual TDUDTableData* FindTableData(const TDUDCursorState& cursor);
  virtual TDUDTableData& GetTableData(const TDUDCursorState& cursor);
  virtual int32_t GetNextObjectID() = 0;
  // Creates the database's storage (a database file); nothing for databases that live in memory.
  virtual void CreateDatabase() {}
  // Makes the session's changes permanent (flushing the file when asked), or drops them.
  virtual void Commit(int32_t sessionID, bool flush);
  virtual void Rollback(int32_t sessionID);
  virtual void FlushFileBuffers() {}
  // The page manager of the database file; none for in-memory databases.
  virtual TDUDPageManager* DatabasePages() { return nullptr; }

  bool TableExists(std::string_view name);

  // Views: named queries kept with the database, in creation order; names compare ignoring case.
  // The SQL layer checks names and reads the texts; here they are only kept (and stored).
  std::vector<TDUDViewDefinition> Views();
  bool FindView(std::string_view name, TDUDViewDefinition& view);
  void AddView(TDUDViewDefinition view);
  void RemoveView(std::string_view name);

  // Destroys a registered table object.
  void UnregisterTable(TDUDTableData& table);

 protected:
  TDUDTableData& RegisterTable(std::unique_ptr<TDUDTableData> table);
  // Destroys the tables while the derived database still exists (their destruction may call back).
  void DestroyTables();
  // Keeps the changed view list where the database keeps it; when that fails the list stays as it
  // was. Databases that live in memory keep it in memory only.
  virtual void StoreViews(const std::vector<TDUDViewDefinition>& views) { (void)views; }
  // The list as the database holds it on opening.
  void SetViews(std::vector<TDUDViewDefinition> views);

  bool multiUser_ = false;

 private:
  std::recursive_mutex lock_;
  std::string name_;
  std::vector<TDUDSessionData*> sessions_;
  std::vector<std::unique_ptr<TDUDTableData>> tables_;
  std::vector<TDUDViewDefinition> views_;
};

// The process-wide list of database objects.
std::vector<TDUDDatabaseData*> RegisteredDatabases();

}  // namespace dud
