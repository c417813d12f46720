/*
 * Keeps the process-wide registry of sessions and database components, and lets each session find,
 * open, share and close databases by name. Sessions enter the list in their constructor and leave
 * it in their destructor. Lookups, automatic session numbers and opening or closing go through the
 * list's recursive mutex, which a session holds across nested calls by counting lockDepth_.
 * OpenDatabase and CloseDatabase pair up through a reference count. Databases a session creates
 * itself live in its automatic_ vector until their count falls to zero or the session deactivates.
 */
#include "engine/dataset/session.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/dataset/database.h"
#include "engine/dataset/database_error.h"
#include "engine/dataset/local_session.h"

namespace dud {

TDUDSessionList::TDUDSessionList() {
  // The sessions' automatic databases close when the process-wide list goes at exit; the engine's
  // databases, constructed first, are destroyed after it.
  InitEngineDatabases();
  // The private constructor takes the list directly: the public one calls Sessions(), which is
  // still being initialised here. Since sessions_ is empty, AddSession marks this session as the
  // default one.
  defaultSession_.reset(new TDUDSession(*this, nullptr, "Default"));
  defaultSession_->sessionName_ = "Default";
}

TDUDSessionList::~TDUDSessionList() { defaultSession_.reset(); }

// A function-local static, built on the first call with thread-safe initialisation.
TDUDSessionList& Sessions() {
  static TDUDSessionList list;
  return list;
}

TDUDSession* TDUDSessionList::FindSession(std::string_view name) const {
  std::lock_guard guard(lock_);
  // The front entry is the "Default" session, because the list's constructor adds it before any
  // other.
  if (name.empty()) return sessions_.empty() ? nullptr : sessions_.front();
  for (TDUDSession* session : sessions_)
    if (AsciiEqualIgnoringCase(session->SessionName(), name)) return session;
  return nullptr;
}

TDUDSession& TDUDSessionList::GetSession(std::string_view name) const {
  TDUDSession* session = FindSession(name);
  if (session == nullptr) RaiseError(20002, name);
  return *session;
}

void TDUDSessionList::AddSession(TDUDSession& session) {
  std::lock_guard guard(lock_);
  // Only the first session added becomes the default; later ones are ordinary even if the first
  // has gone.
  session.isDefault_ = sessions_.empty();
  sessions_.push_back(&session);
}

void TDUDSessionList::RemoveSession(TDUDSession& session) {
  std::lock_guard guard(lock_);
  std::erase(sessions_, &session);
}

void TDUDSessionList::AddDatabase(TDUDDatabase& database) {
  std::lock_guard guard(lock_);
  databases_.push_back(&database);
}

void TDUDSessionList::RemoveDatabase(TDUDDatabase& database) {
  std::lock_guard guard(lock_);
  std::erase(databases_, &database);
}

int TDUDSessionList::TakeAutoSessionNumber() {
  std::lock_guard guard(lock_);
  // A linear scan returns the lowest clear bit. For example, with 0 and 2 taken, it returns 1. All
  // 4096 taken throws.
  for (size_t n = 0; n < usedAutoNumbers_.size(); ++n) {
    if (usedAutoNumbers_.test(n)) continue;
    usedAutoNumbers_.set(n);
    return static_cast<int>(n);
  }
  throw EDatabaseError("Too many automatic sessions");
}

void TDUDSessionList::FreeAutoSessionNumber(int number) {
  std::lock_guard guard(lock_);
  // The number must lie in 0..4095, or bitset::reset throws std::out_of_range.
  usedAutoNumbers_.reset(static_cast<size_t>(number));
}

TDUDSession::TDUDSession(const void* owner, std::string name) : TDUDSession(Sessions(), owner, std::move(name)) {}

TDUDSession::TDUDSession(TDUDSessionList& list, const void* owner, std::string name)
    : list_(list), owner_(owner), name_(std::move(name)) {
  // The lock spans the owner check and AddSession, so no session of the same owner can turn
  // AutoSessionName on in between. The mutex is recursive, so AddSession can lock it again.
  std::lock_guard guard(list_.Lock());
  if (owner_ != nullptr)
    for (const TDUDSession* other : list_.SessionItems())
      if (other->owner_ == owner_ && other->AutoSessionName())
        DatabaseError("Cannot add a session to the form or data-module while session '" + other->sessionName_ +
                      "' has AutoSessionName enabled");
  list_.AddSession(*this);
}

TDUDSession::~TDUDSession() {
  try {
    // A destructor must not throw, so a failure while closing databases is swallowed.
    SetActive(false);
  } catch (...) {
    // Destruction goes on; the databases close themselves as they are destroyed.
  }
  // This frees any automatic databases still left if SetActive threw. Afterwards the number is
  // given back and the session leaves the list, so FindSession cannot return it.
  automatic_.clear();
  if (autoNumber_ >= 0) list_.FreeAutoSessionNumber(autoNumber_);
  list_.RemoveSession(*this);
}

void TDUDSession::SetActive(bool active) {
  if (active == active_) return;
  if (active) {
    // OnStartup runs before the name check, so the handler can still set a missing SessionName.
    if (OnStartup) OnStartup(*this);
    if (sessionName_.empty()) DatabaseError("Session name missing", name_);
    // The default session skips this step, which keeps the call from recursing.
    if (!isDefault_) list_.DefaultSession().SetActive(true);
    active_ = true;
    return;
  }
  std::lock_guard guard(list_.Lock());
  while (!automatic_.empty()) {
    // Each database is moved out and popped before it is destroyed, so the vector no longer holds
    // it while its destructor runs.
    std::unique_ptr<TDUDDatabase> doomed = std::move(automatic_.back());
    automatic_.pop_back();
  }
  for (TDUDDatabase* database : Databases()) database->SetConnected(false);
  active_ = false;
}

void TDUDSession::SetSessionName(const std::string& name) {
  if (AutoSessionName()) DatabaseError("Cannot modify SessionName while AutoSessionName is enabled", name_);
  if (active_) DatabaseError("Cannot perform this operation on an active session", name_);
  std::lock_guard guard(list_.Lock());
  TDUDSession* other = list_.FindSession(name);
  // An empty name is never a duplicate. Matching this session itself lets a session rename itself
  // to a different case of its own name.
  if (!name.empty() && other != nullptr && other != this)
    DatabaseError("Duplicate session name '" + name + "'", name_);
  sessionName_ = name;
}

void TDUDSession::SetAutoSessionName(bool enabled) {
  if (enabled == AutoSessionName()) return;
  if (active_) DatabaseError("Cannot perform this operation on an active session", name_);
  std::lock_guard guard(list_.Lock());
  if (!enabled) {
    // AutoSessionName() was true here, so autoNumber_ is at least 0.
    list_.FreeAutoSessionNumber(autoNumber_);
    autoNumber_ = -1;
    return;
  }
  // Only sessions with an owner are checked: any other session on the same owner blocks this.
  for (const TDUDSession* other : list_.SessionItems())
    if (other != this && owner_ != nullptr && other->owner_ == owner_)
      DatabaseError("Cannot enable AutoSessionName property with more than one session on a form or data-module",
                    name_);
  const int number = list_.TakeAutoSessionNumber();
  // The suffix is the number plus one, so number 0 with component "Session1" gives "Session1_1".
  const std::string generated = name_ + "_" + std::to_string(number + 1);
  TDUDSession* other = list_.FindSession(generated);
  if (other != nullptr && other != this) {
    // The number is given back before raising, so a failed attempt does not keep a bit set.
    list_.FreeAutoSessionNumber(number);
    DatabaseError("Duplicate session name '" + generated + "'", name_);
  }
  sessionName_ = generated;
  autoNumber_ = number;
  if (owner_ == nullptr) return;
  // Databases on the same owner follow the new name. Free-standing sessions returned above.
  for (TDUDDatabase* database : list_.DatabaseItems())
    if (database->Owner() == owner_ && !AsciiEqualIgnoringCase(database->SessionName(), sessionName_))
      database->sessionName_ = sessionName_;
}

std::vector<TDUDDatabase*> TDUDSession::Databases() const {
  std::vector<TDUDDatabase*> databases;
  for (TDUDDatabase* database : list_.DatabaseItems())
    if (list_.FindSession(database->SessionName()) == this) databases.push_back(database);
  return databases;
}

TDUDDatabase* TDUDSession::FindDatabase(std::string_view databaseName, const void* owner) const {
  std::lock_guard guard(list_.Lock());
  const std::vector<TDUDDatabase*> databases = Databases();
  // The first pass prefers a shared-handle database on the caller's owner. The second takes the
  // first database of that name.
  for (TDUDDatabase* database : databases)
    if (owner != nullptr && database->Owner() == owner && database->HandleShared() &&
        AsciiEqualIgnoringCase(database->DatabaseName(), databaseName))
      return database;
  for (TDUDDatabase* database : databases)
    if (AsciiEqualIgnoringCase(database->DatabaseName(), databaseName)) return database;
  return nullptr;
}

TDUDDatabase& TDUDSession::OpenDatabase(std::string_view databaseName, const void* owner) {
  // Taking the lock also activates the session.
  TDUDSessionLock lock(*this);
  TDUDDatabase* database = FindDatabase(databaseName, owner);
  if (database == nullptr) {
    auto created = std::make_unique<TDUDDatabase>(this, std::string());
    created->createdAutomatically_ = true;
    created->sessionName_ = sessionName_;
    created->databaseName_ = std::string(databaseName);
    created->keepConnection_ = keepConnections_;
    created->silentMode_ = true;
    // Until the push below, the unique_ptr owns the database, so a throw from SetConnected
    // destroys it.
    created->SetConnected(true);  // a failure frees the new database on the way out
    database = created.get();
    automatic_.push_back(std::move(created));
  } else {
    database->SetConnected(true);
  }
  // A reference is added whether the database was found or made, matching the ReleaseReference in
  // CloseDatabase.
  database->AddReference();
  return *database;
}

void TDUDSession::CloseDatabase(TDUDDatabase& database) {
  TDUDSessionLock lock(*this);
  database.ReleaseReference();
  // A database stays open while references remain or KeepConnection is set.
  if (database.ReferenceCount() > 0 || database.KeepConnection()) return;
  if (database.CreatedAutomatically()) {
    if (!database.destroying_) FreeAutomaticDatabase(database);
    return;
  }
  database.SetConnected(false);
}

void TDUDSession::FreeAutomaticDatabase(TDUDDatabase& database) {
  auto it = std::find_if(automatic_.begin(), automatic_.end(), [&](const auto& d) { return d.get() == &database; });
  // A database not in automatic_ is left alone.
  if (it == automatic_.end()) return;
  std::unique_ptr<TDUDDatabase> doomed = std::move(*it);
  automatic_.erase(it);
}

void TDUDSession::LockSession() {
  // Only the outermost call takes the mutex, and each nested call only raises lockDepth_.
  if (lockDepth_++ == 0) list_.Lock().lock();
  if (!active_) {
    try {
      SetActive(true);
    } catch (...) {
      // This undoes the depth taken above, so a failed activation does not leave the mutex held.
      UnlockSession();
      throw;
    }
  }
}

void TDUDSession::UnlockSession() {
  // The mutex is released when the depth returns to zero.
  if (--lockDepth_ == 0) list_.Lock().unlock();
}

}  // namespace dud
