/*
 * Connects and disconnects a database component's engine session and keeps the component
 * registered in the session registry from construction to destruction. Open either borrows a
 * connected engine session from a HandleShared database with the same name, or builds its own from
 * the component's settings. When it builds one, it retries while the password is wrong and copies
 * the engine's settled values back. Close closes the client datasets, queries first, then closes
 * every database that borrowed its connection, and disconnects. Connected only tests the engine
 * session pointer, and only ownEngineSession_ distinguishes an owned connection from a borrowed
 * one.
 */
#include "engine/dataset/database.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/dataset/database_error.h"
#include "engine/dataset/database_prompts.h"
#include "engine/dataset/session.h"
#include "platform/os/file_system.h"

namespace dud {
namespace {

// The engine's native error for a wrong password, which triggers a password prompt.
constexpr int32_t kIncorrectPassword = 30445;

}  // namespace

TDUDDatabase::TDUDDatabase(const void* owner, std::string name) : owner_(owner), name_(std::move(name)) {
  // The registry lock covers both the scan and the registration; when several sessions match, the
  // last one wins.
  std::lock_guard guard(Sessions().Lock());
  // A database on the same owner as a session with an automatic name joins that session.
  for (const TDUDSession* session : Sessions().SessionItems())
    if (owner_ != nullptr && session->Owner() == owner_ && session->AutoSessionName())
      sessionName_ = session->SessionName();
  Sessions().AddDatabase(*this);
}

TDUDDatabase::~TDUDDatabase() {
  destroying_ = true;
  // Close may throw, and the destructor must still unregister.
  try {
    Close();
  } catch (...) {
    // The engine session is freed below whatever closing reported.
  }
  ownEngineSession_.reset();
  Sessions().RemoveDatabase(*this);
}

[[noreturn]] void TDUDDatabase::Fail(std::string_view message) const { DatabaseError(message, name_); }

void TDUDDatabase::CheckClosed() const {
  if (Connected()) Fail("Cannot perform this operation on an open database");
}

void TDUDDatabase::CheckOpen() const {
  if (!Connected()) Fail("Cannot perform this operation on a closed database");
}

TDUDSession& TDUDDatabase::Session() const { return Sessions().GetSession(sessionName_); }

bool TDUDDatabase::IsBuiltIn() const { return databaseName_ == "MEMORY" || databaseName_ == "TEMP"; }

void TDUDDatabase::SetConnected(bool connected) {
  if (connected)
    Open();
  else
    Close();
}

void TDUDDatabase::SetDatabaseFileName(const std::string& fileName) {
  if (fileName == databaseFileName_) return;
  Close();
  databaseFileName_ = fileName;
}

void TDUDDatabase::SetDatabaseName(const std::string& name) {
  CheckClosed();
  std::lock_guard guard(Sessions().Lock());
  if (TDUDSession* session = Sessions().FindSession(sessionName_)) {
    for (TDUDDatabase* other : session->Databases()) {
      // The comparison ignores ASCII case, so "Data" and "DATA" clash.
      if (other == this || !AsciiEqualIgnoringCase(other->databaseName_, name)) continue;
      if (other->Connected() || other->referenceCount_ > 0) Fail("Cannot perform this operation on an open database");
      // An unused automatic database gives its name up.
      if (other->createdAutomatically_) session->FreeAutomaticDatabase(*other);
    }
  }
  // When sessionName_ names no session, the name is set without any check.
  databaseName_ = name;
}

void TDUDDatabase::SetSessionName(const std::string& name) {
  CheckClosed();
  sessionName_ = name;
}

void TDUDDatabase::SetKeepConnection(bool keep) {
  keepConnection_ = keep;
  if (!keep && referenceCount_ == 0) Close();
}

void TDUDDatabase::ReleaseReference() {
  if (referenceCount_ > 0) --referenceCount_;
}

void TDUDDatabase::AddClient(TDUDDatabaseClient& client) { clients_.push_back(&client); }

// Removes every occurrence of the client.
void TDUDDatabase::RemoveClient(TDUDDatabaseClient& client) { std::erase(clients_, &client); }

// Returns an unconnected session carrying the current settings, used both for connecting and for
// creating a file.
std::unique_ptr<TDUDLocalSession> TDUDDatabase::MakeEngineSession() const {
  auto session = std::make_unique<TDUDLocalSession>();
  session->DatabaseName = databaseName_;
  session->DatabaseFileName = databaseFileName_;
  session->Password = password_;
  session->PageSize = pageSize_;
  session->PagesPerExtent = pagesPerExtent_;
  session->FileFormat = fileFormat_;
  session->MaxConnections = maxConnections_;
  session->ReadOnly = readOnly_;
  session->Exclusive = exclusive_;
  session->MultiUser = multiUser_;
  return session;
}

bool TDUDDatabase::AskForPassword() {
  // The handler's flag starts false, so a handler that leaves it unchanged stops the retries.
  if (OnPassword) {
    bool continueOpening = false;
    OnPassword(*this, continueOpening);
    return continueOpening;
  }
  return DatabasePrompts().RequestPassword(*this);
}

void TDUDDatabase::ConnectEngineSession() {
  for (;;) {
    // A fresh session is built on each attempt, so a password changed by the prompt is picked up.
    std::unique_ptr<TDUDLocalSession> session = MakeEngineSession();
    try {
      session->Connect(true);
    } catch (const EDUDException& e) {
      // Any other error, or a declined prompt, propagates, and the failed session is destroyed.
      if (e.NativeError() == kIncorrectPassword && AskForPassword()) continue;
      throw;
    }
    ownEngineSession_ = std::move(session);
    engineSession_ = ownEngineSession_.get();
    return;
  }
}

void TDUDDatabase::Open() {
  if (Connected()) return;
  // Automatically created databases may lack a name.
  if (databaseName_.empty() && !createdAutomatically_) Fail("Database name missing");
  TDUDSession& session = Session();
  TDUDSessionLock lock(session);
  if (handleShared_) {
    for (TDUDDatabase* other : session.Databases()) {
      if (other == this || !other->handleShared_ || !other->Connected() ||
          !AsciiEqualIgnoringCase(other->databaseName_, databaseName_))
        continue;
      // The first match wins; ownEngineSession_ stays empty, so this database's Close only drops
      // the pointer.
      engineSession_ = other->engineSession_;
      return;
    }
  }
  // MEMORY and TEMP have no file to check.
  if (!createdAutomatically_ && !IsBuiltIn() && !os::FileExists(databaseFileName_))
    Fail("Database file '" + databaseFileName_ + "' does not exist");
  ConnectEngineSession();
  if (!IsBuiltIn()) DiscardRepairLeftovers();
  // repairWithoutAsking_ stops the repair's own opening from offering a repair again.
  if (engineSession_->NeedsRepair() && !silentMode_ && !repairWithoutAsking_) OfferRepair();
  // Only the algorithm is copied back into the password; its text is kept.
  readOnly_ = engineSession_->ReadOnly;
  password_.Algorithm = engineSession_->Password.Algorithm;
  pageSize_ = engineSession_->PageSize;
  pagesPerExtent_ = engineSession_->PagesPerExtent;
  maxConnections_ = engineSession_->MaxConnections;
}

void TDUDDatabase::Close() {
  if (!Connected()) return;
  // Queries first: closing one may close datasets that read through it.
  for (;;) {
    // The list is rescanned each time, and each client is erased before CloseForDatabase, because
    // closing one client can remove others.
    auto query = std::find_if(clients_.begin(), clients_.end(), [](const auto* c) { return c->IsQuery(); });
    if (query == clients_.end()) break;
    TDUDDatabaseClient* client = *query;
    clients_.erase(query);
    client->CloseForDatabase();
  }
  while (!clients_.empty()) {
    TDUDDatabaseClient* client = clients_.back();
    clients_.pop_back();
    client->CloseForDatabase();
  }
  if (ownEngineSession_) {
    // Databases that borrowed this connection lose it with it.
    for (TDUDDatabase* other : Sessions().DatabaseItems())
      if (other != this && other->engineSession_ == engineSession_) other->Close();
    // Clearing the pointer first makes Connected false for any re-entrant call.
    engineSession_ = nullptr;
    std::unique_ptr<TDUDLocalSession> session = std::move(ownEngineSession_);
    // The moved session is freed when the block ends, even if disconnecting throws.
    session->Connect(false);
  }
  engineSession_ = nullptr;
  referenceCount_ = 0;
}

void TDUDDatabase::GetTableNames(std::vector<std::string>& names) {
  const bool wasConnected = Connected();
  try {
    Open();
    engineSession_->GetTableNames(names);
  } catch (const std::exception&) {
    names.clear();
  }
  if (!wasConnected) Close();
}

bool TDUDDatabase::TableExists(std::string_view tableName) {
  Open();
  return engineSession_->TableExists(tableName);
}

void TDUDDatabase::StartTransaction() {
  CheckOpen();
  if (InTransaction()) Fail("Database already in transaction");
  engineSession_->StartTransaction();
}

void TDUDDatabase::Commit(bool flush) {
  CheckOpen();
  engineSession_->Commit(flush);
}

void TDUDDatabase::Rollback() {
  CheckOpen();
  engineSession_->Rollback();
}

void TDUDDatabase::CreateDatabase() {
  if (databaseName_.empty()) Fail("Database name missing");
  // Called only for its check, which raises when the session name is unknown.
  Session();
  CheckClosed();
  // A temporary engine session creates the file and is destroyed right after.
  MakeEngineSession()->CreateDatabase();
}

void TDUDDatabase::DeleteDatabase() {
  if (databaseName_.empty()) Fail("Database name missing");
  CheckClosed();
  if (!IsBuiltIn()) os::DeleteFile(databaseFileName_);
}

}  // namespace dud
