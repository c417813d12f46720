// What the storage knows of an engine session: its id, whether it is in a transaction, the mode
// it asks of a database file, and the
// last auto-increment value it generated or stored per field.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace dud {

// The system session, used for schema changes and internal files.
constexpr int32_t kSystemSessionID = -2;
constexpr int32_t kInvalidSessionID = -1;

class TDUDSessionData {
 public:
  virtual ~TDUDSessionData() = default;

  int32_t SessionID = 0;
  bool InTransaction = false;
  // Asks a database file for multi-user mode: sessions coordinate through byte locks.
  bool MultiUser = false;
  // Set when a change inside the transaction failed and could not be taken back: the transaction
  // holds half a change, so it may only be rolled back (which clears this).
  bool RollbackOnly = false;

  // 31047 while the transaction is rollback-only: every change and the commit ask first.
  void CheckChangesAllowed() const;

  void SetLastAutoincValue(int32_t fieldObjectID, int64_t value) { lastAutoinc_[fieldObjectID] = value; }
  std::optional<int64_t> LastAutoincValue(int32_t fieldObjectID) const {
    auto it = lastAutoinc_.find(fieldObjectID);
    return it == lastAutoinc_.end() ? std::nullopt : std::optional<int64_t>(it->second);
  }

 private:
  std::map<int32_t, int64_t> lastAutoinc_;
};

}  // namespace dud
