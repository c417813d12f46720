// START TRANSACTION, COMMIT [... FLUSH ...] and ROLLBACK: they act on the database component of the
// query. Each is made on the command's first token.
#pragma once

#include "engine/sql/statements/sql_command.h"

namespace dud {

class TDUDSQLStartTransaction : public TDUDSQLCommand {
 public:
  using TDUDSQLCommand::TDUDSQLCommand;
  void Parse() override;
  void Execute(bool requestLive, bool& readOnly) override;
};

class TDUDSQLCommit : public TDUDSQLCommand {
 public:
  using TDUDSQLCommand::TDUDSQLCommand;
  // Any word after COMMIT may be FLUSH; the others are passed over (COMMIT WORK).
  void Parse() override;
  void Execute(bool requestLive, bool& readOnly) override;

  // The commit also writes the database file through to the disk.
  bool Flush() const { return flush_; }

 private:
  bool flush_ = false;
};

class TDUDSQLRollback : public TDUDSQLCommand {
 public:
  using TDUDSQLCommand::TDUDSQLCommand;
  void Parse() override;
  void Execute(bool requestLive, bool& readOnly) override;
};

}  // namespace dud
