// Sessions group databases by name: every dataset finds its database through the session named by
// its SessionName, which opens the database on demand and creates an automatic one for a name no
// database component carries. One process-wide list holds the sessions, with "Default" first.
#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dud {

class TDUDDatabase;
class TDUDSession;

class TDUDSessionList {
 public:
  TDUDSessionList();
  ~TDUDSessionList();
  TDUDSessionList(const TDUDSessionList&) = delete;
  TDUDSessionList& operator=(const TDUDSessionList&) = delete;

  // The session of that name ignoring case (an empty name is the default session), or none.
  TDUDSession* FindSession(std::string_view name) const;
  // The same; none raises 20002.
  TDUDSession& GetSession(std::string_view name) const;
  TDUDSession& DefaultSession() const { return *sessions_.front(); }
  const std::vector<TDUDSession*>& SessionItems() const { return sessions_; }
  // Every database component alive, whatever its session.
  const std::vector<TDUDDatabase*>& DatabaseItems() const { return databases_; }

  // Guards session lookups, opening and closing databases and automatic session numbers.
  std::recursive_mutex& Lock() const { return lock_; }

  // Sessions and database components enter the list when made and leave it when destroyed.
  void AddSession(TDUDSession& session);
  void RemoveSession(TDUDSession& session);
  void AddDatabase(TDUDDatabase& database);
  void RemoveDatabase(TDUDDatabase& database);

  // The lowest free automatic session number, taken; and giving one back.
  int TakeAutoSessionNumber();
  void FreeAutoSessionNumber(int number);

 private:
  static constexpr size_t kAutoSessionNumbers = 4096;

  mutable std::recursive_mutex lock_;
  std::vector<TDUDSession*> sessions_;
  std::vector<TDUDDatabase*> databases_;
  std::bitset<kAutoSessionNumbers> usedAutoNumbers_;
  std::unique_ptr<TDUDSession> defaultSession_;
};

// The process's session list; the default session exists from the first use on.
TDUDSessionList& Sessions();

class TDUDSession {
 public:
  // `owner` is the form or data module the component sits on (none for free-standing ones) and
  // `name` the component's name. An owner with a session that has AutoSessionName on takes no
  // other session.
  explicit TDUDSession(const void* owner = nullptr, std::string name = {});
  ~TDUDSession();
  TDUDSession(const TDUDSession&) = delete;
  TDUDSession& operator=(const TDUDSession&) = delete;

  const std::string& Name() const { return name_; }
  const void* Owner() const { return owner_; }
  bool IsDefault() const { return isDefault_; }

  bool Active() const { return active_; }
  // Activating runs OnStartup and needs a SessionName; a non-default session activates the
  // default session first. Deactivating frees the automatic databases and closes the others.
  void SetActive(bool active);
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(const std::string& name);
  bool AutoSessionName() const { return autoNumber_ >= 0; }
  // On: the session takes the name "<component name>_<n>" with the lowest free n, and the
  // databases on the same owner follow it.
  void SetAutoSessionName(bool enabled);
  bool KeepConnections() const { return keepConnections_; }
  void SetKeepConnections(bool keep) { keepConnections_ = keep; }
  std::function<void(TDUDSession&)> OnStartup;

  // The databases whose SessionName names this session.
  std::vector<TDUDDatabase*> Databases() const;
  // A database of the owner with HandleShared and that name, else any database of the session
  // with that name (names ignoring case); none when there is neither.
  TDUDDatabase* FindDatabase(std::string_view databaseName, const void* owner = nullptr) const;
  // Finds the database, or makes an automatic one (silent, keeping KeepConnections), opens it and
  // adds one reference. An automatic database that fails to open is freed.
  TDUDDatabase& OpenDatabase(std::string_view databaseName, const void* owner = nullptr);
  // Removes one reference; at none, closes the database unless it keeps its connection, or frees
  // it when it was made automatically.
  void CloseDatabase(TDUDDatabase& database);

  // The process-wide session lock, entered once per outermost use; entering activates the
  // session.
  void LockSession();
  void UnlockSession();

 private:
  friend class TDUDSessionList;
  friend class TDUDDatabase;
  TDUDSession(TDUDSessionList& list, const void* owner, std::string name);
  void FreeAutomaticDatabase(TDUDDatabase& database);

  TDUDSessionList& list_;
  const void* owner_;
  std::string name_;
  std::string sessionName_;
  bool active_ = false;
  bool keepConnections_ = true;
  bool isDefault_ = false;
  int autoNumber_ = -1;
  int lockDepth_ = 0;
  std::vector<std::unique_ptr<TDUDDatabase>> automatic_;
};

// Holds the session lock for a scope.
class TDUDSessionLock {
 public:
  explicit TDUDSessionLock(TDUDSession& session) : session_(session) { session_.LockSession(); }
  ~TDUDSessionLock() { session_.UnlockSession(); }
  TDUDSessionLock(const TDUDSessionLock&) = delete;
  TDUDSessionLock& operator=(const TDUDSessionLock&) = delete;

 private:
  TDUDSession& session_;
};

}  // namespace dud
