#include "engine/sql/statements/sql_cursor_command.h"

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/sql/ops/ao_locks.h"
#include "engine/sql/ops/ao_table.h"
#include "platform/os/clock.h"

namespace dud {

TDUDSQLCursorCommand::~TDUDSQLCursorCommand() = default;

void TDUDSQLCursorCommand::Execute(bool requestLive, bool& readOnly) {
  result_ = nullptr;
  tree_.reset();
  SetRowsAffected(0);
  TDUDBaseTables tables;
  // Without a live request the top operator always materializes; with INTO it writes exactly the
  // result's columns straight into the target table, which outlives the tree.
  tree_ = BuildOperatorTree(requestLive && !into_.Present(), tables);
  if (into_.Present())
    tree_->SetTarget(into_.InMemory || Query().InMemory, into_.Immediate,
                     into_.DatabaseName.empty() ? Query().DatabaseName : into_.DatabaseName, into_.TableName);
  LockTreeForReading(*tree_, lockPause_ ? lockPause_ : os::Sleep);
  try {
    tree_->Open();
  } catch (...) {
    // The operators give back the locks they still hold when the tree goes.
    (void)tree_->UnlockBaseTables();
    throw;
  }
  UnlockTreeAfterReading(*tree_);
  result_ = tree_->ResultDataset();
  // A live result is the base table itself, restricted by the WHERE condition, or the INTO table.
  readOnly = !requestLive || (!into_.Present() && dynamic_cast<TDUDAOTable*>(tree_.get()) == nullptr);
  result_->First();
  result_->Cursor()->ReadOnly = readOnly;
}

TDUDLocalCursor* TDUDSQLCursorCommand::GetResultCursor() {
  return result_ != nullptr ? result_->Cursor() : nullptr;
}

std::string TDUDSQLCursorCommand::DatabaseFor(const std::string& databaseName, bool inMemory) const {
  if (inMemory || Query().InMemory) return "MEMORY";
  return databaseName.empty() ? Query().DatabaseName : databaseName;
}

void TDUDSQLCursorCommand::ApplySortSpecification(
    TDUDAO& top, const std::vector<TDUDSortSpecification>& sort,
    const std::vector<std::pair<std::string, std::string>>& aliases) const {
  std::vector<TDUDSortColumn> columns;
  for (const TDUDSortSpecification& item : sort) {
    std::string name;
    if (item.ColumnNumber > 0) {
      const std::vector<int>& visible = top.VisibleColumns();
      if (static_cast<size_t>(item.ColumnNumber) > visible.size()) RaiseError(20243, item.ColumnNumber);
      name = top.Column(visible[static_cast<size_t>(item.ColumnNumber) - 1]).ShownName();
    } else {
      name = item.ColumnName;
      for (const auto& [alias, column] : aliases)
        if (item.TableName.empty() && AsciiEqualIgnoringCase(alias, name)) {
          name = column;
          break;
        }
      const std::vector<int> found = top.FindColumns(item.TableName, name);
      const std::string shown = item.TableName.empty() ? item.ColumnName : item.TableName + "." + item.ColumnName;
      if (found.empty()) RaiseError(30195, shown);
      name = top.Column(found.front()).ShownName();
    }
    // SQL orders strings case-sensitively.
    columns.push_back({name, item.Descending, false});
  }
  top.SetSortSpecification(std::move(columns));
}

}  // namespace dud
