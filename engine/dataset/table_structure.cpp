// TDUDTable: creating, deleting, emptying and renaming its table, its indexes and fields, and
// reading the stored definitions into FieldDefs, IndexDefs and the advanced definitions.
#include "engine/dataset/definition_conversions.h"
#include "engine/dataset/new_table_definitions.h"
#include "engine/dataset/session.h"
#include "engine/dataset/structure_operation.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"

namespace dud {

namespace {

// Exclusive table lock of an index change: tries and the pause between two of them.
constexpr int kIndexLockAttempts = 50, kIndexLockDelayMs = 100;

}  // namespace

// ----- Reading the stored definitions

void TDUDTable::ForgetDefinitions() {
  // Clears the updated flag so the next UpdateIndexDefs reads the indexes again, and empties both
  // the working and the stored advanced definitions; DeleteTable and RenameField call it because
  // what was read before no longer matches the table.
  IndexDefs().SetUpdated(false);
  advFieldDefs_.Clear();
  storedAdvFieldDefs_.Clear();
  advIndexDefs_.Clear();
  storedAdvIndexDefs_.Clear();
}

void TDUDTable::TakeFieldDefs(const TDUDLocalCursor& cursor) {
  // The stored copy is built from the cursor's visible field definitions and constraints, and the
  // working copy starts equal to it, so callers edit advFieldDefs_ while storedAdvFieldDefs_ keeps
  // what the table holds.
  storedAdvFieldDefs_ = AdvFieldDefsFromEngine(cursor.VisibleFieldDefs, cursor.ConstraintDefs);
  advFieldDefs_ = storedAdvFieldDefs_;
}

void TDUDTable::TakeIndexDefs(const TDUDIndexDefs& indexes) {
  storedAdvIndexDefs_ = AdvIndexDefsFromEngine(indexes);
  advIndexDefs_ = storedAdvIndexDefs_;
  // IndexDefs is filled from the stored copy and marked updated, so UpdateIndexDefs returns at
  // once until something clears the flag.
  IndexDefsFromAdvIndexDefs(storedAdvIndexDefs_, IndexDefs());
  IndexDefs().SetUpdated(true);
}

void TDUDTable::InternalInitFieldDefs() {
  // The base class fills FieldDefs from the open cursor; the advanced definitions are then taken
  // from that same cursor.
  TDUDDataSet::InternalInitFieldDefs();
  TakeFieldDefs(*Cursor());
}

void TDUDTable::InitFieldDefs() {
  // On an open table only the advanced definitions are refreshed from its cursor; a closed table
  // opens a cursor through a StructureOperation and fills FieldDefs itself.
  if (Active()) {
    TakeFieldDefs(*Cursor());
    return;
  }
  StructureOperation operation(*this);
  const auto cursor = operation.Tables().Cursor(operation.TableName(), true);
  FieldDefsFromEngine(cursor->VisibleFieldDefs, cursor->ConstraintDefs, FieldDefs());
  FieldDefs().SetUpdated(true);
  TakeFieldDefs(*cursor);
}

void TDUDTable::UpdateIndexDefs() {
  if (IndexDefs().Updated()) return;
  // Field definitions are read first when FieldDefs is stale or no stored advanced field
  // definitions exist, as after ForgetDefinitions.
  if (!FieldDefs().Updated() || storedAdvFieldDefs_.Count() == 0) InitFieldDefs();
  WithTableCursor([&](TDUDLocalCursor& cursor) { TakeIndexDefs(cursor.GetIndexDefs()); });
}

void TDUDTable::WithTableCursor(const std::function<void(TDUDLocalCursor&)>& action) {
  // An open table must be in browse mode and lends its own cursor; a closed one gets a cursor that
  // lives only as long as the StructureOperation.
  if (Active()) {
    CheckBrowseMode();
    action(*Cursor());
    return;
  }
  StructureOperation operation(*this);
  action(*operation.Tables().Cursor(operation.TableName(), true));
}

// ----- Table operations

bool TDUDTable::Exists() {
  // Without a database name nothing is opened; any std::exception while opening or checking also
  // yields false.
  if (DatabaseName().empty()) return false;
  try {
    StructureOperation operation(*this);
    return operation.Tables().Exists(operation.TableName());
  } catch (const std::exception&) {
    return false;
  }
}

void TDUDTable::CreateTable() {
  CheckInactive();
  StructureOperation operation(*this);
  // Data fields not yet in FieldDefs are added with their type, size and required flag; fields of
  // other kinds are skipped.
  for (int i = 0; i < FieldCount(); ++i) {
    const db::TField& field = Fields(i);
    if (field.FieldKind() == db::fkData && FieldDefs().IndexOf(field.FieldName()) < 0)
      FieldDefs().Add(field.FieldName(), field.DataType(), field.Size(), field.Required());
  }
  // Definitions declared through FieldDefs and IndexDefs are converted for this creation only;
  // advanced definitions given by the caller are normalised in place and shown in FieldDefs and
  // IndexDefs.
  const bool ownFields = advFieldDefs_.Count() > 0;
  TDUDAdvFieldDefs fields = ownFields ? advFieldDefs_ : AdvFieldDefsFromFieldDefs(FieldDefs());
  NormaliseAdvFieldDefs(fields);
  if (ownFields) {
    advFieldDefs_ = fields;
    FieldDefsFromAdvFieldDefs(fields, FieldDefs());
  }
  CheckAdvFieldDefs(fields, operation.TableName());
  const bool ownIndexes = advIndexDefs_.Count() > 0;
  TDUDAdvIndexDefs indexes = ownIndexes ? advIndexDefs_ : AdvIndexDefsFromIndexDefs(IndexDefs());
  // Index sizes are normalised against the normalised field list, so they must come after
  // NormaliseAdvFieldDefs.
  NormaliseMaxIndexedSizes(indexes, fields);
  if (ownIndexes) {
    advIndexDefs_ = indexes;
    IndexDefsFromAdvIndexDefs(indexes, IndexDefs());
  }
  const TDUDTableDefinitions definitions = BuildTableDefinitions(fields, indexes, operation.TableName(), false);
  // The transaction check comes after the definitions are built, so a bad definition raises its
  // own error first.
  if (operation.InTransaction()) RaiseError(20182, "CreateTable");
  const TableCursors& tables = operation.Tables();
  // A new table is created directly; an existing one is rebuilt aside and then put in place of the
  // old one.
  if (!tables.Exists(operation.TableName())) {
    tables.Create(operation.TableName(), definitions);
  } else {
    tables.PutInPlace(tables.CreateAside(operation.TableName(), definitions), operation.TableName());
  }
  IndexDefs().SetUpdated(false);
}

void TDUDTable::DeleteTable() {
  // Unlike the other table operations, DeleteTable closes the dataset itself instead of requiring
  // it inactive.
  Close();
  StructureOperation operation(*this);
  if (operation.InTransaction()) RaiseError(20183, "DeleteTable");
  operation.Tables().Cursor(operation.TableName(), false)->DeleteTable();
  ForgetDefinitions();
}

void TDUDTable::EmptyTable() {
  CheckInactive();
  StructureOperation operation(*this);
  operation.Tables().Cursor(operation.TableName(), false)->EmptyTable();
}

void TDUDTable::RenameTable(const std::string& newName) {
  CheckInactive();
  StructureOperation operation(*this);
  if (operation.InTransaction()) RaiseError(20181, "RenameTable");
  operation.Tables().Cursor(operation.TableName(), false)->RenameTable(newName);
  // The stored name changes only after the cursor's rename returned, so a raised error keeps the
  // old name.
  tableName_ = newName;
}

void TDUDTable::AddIndex(const std::string& name, const std::string& fields, TDUDIndexOptions options,
                         const std::string& descFields, const std::string& caseInsFields) {
  WithTableCursor([&](TDUDLocalCursor& cursor) {
    // These checks run inside the action, so on an open table they come after the browse-mode
    // check.
    if (name.empty()) RaiseError(20046, name);
    if (fields.empty()) RaiseError(20047, fields);
    if (cursor.InTransaction()) RaiseError(20175, "AddIndex");
    TDUDAdvIndexDef index;
    index.Name = name;
    index.Fields = fields;
    index.DescFields = descFields;
    index.CaseInsFields = caseInsFields;
    index.Options = options;
    std::vector<std::string> tableFields;
    for (int i = 0; i < cursor.PhysicalFieldDefs.Count(); ++i) tableFields.push_back(cursor.PhysicalFieldDefs.Item(i).Name);
    const TDUDIndexDef definition = BuildIndexDef(index, tableFields);
    // The exclusive lock is tried up to 50 times with 100 ms pauses, about 5 seconds of waiting,
    // before error 20228 with the table name.
    if (!cursor.LockTable(ltExclusive, kIndexLockAttempts, kIndexLockDelayMs)) RaiseError(20228, cursor.TableName);
    try {
      cursor.AddIndex(definition);
    } catch (...) {
      cursor.UnlockTable(ltExclusive, false);
      throw;
    }
    cursor.UnlockTable(ltExclusive, false);
  });
  // Cleared after the change so the next UpdateIndexDefs reads the new index list.
  IndexDefs().SetUpdated(false);
}

void TDUDTable::DeleteIndex(const std::string& name) {
  WithTableCursor([&](TDUDLocalCursor& cursor) {
    if (cursor.InTransaction()) RaiseError(20177, "DeleteIndex");
    cursor.DeleteIndex(name);
  });
  IndexDefs().SetUpdated(false);
}

void TDUDTable::RenameField(const std::string& oldName, const std::string& newName) {
  CheckInactive();
  StructureOperation operation(*this);
  if (operation.InTransaction()) RaiseError(20179, "RenameField");
  operation.Tables().Cursor(operation.TableName(), true)->RenameField(oldName, newName);
  ForgetDefinitions();
}

int64_t TDUDTable::LastAutoincValue(const std::string& fieldName) {
  int64_t value = 0;
  WithTableCursor([&](TDUDLocalCursor& cursor) {
    // The field is looked up among visible field definitions, and its position there is what the
    // cursor receives.
    const int index = cursor.VisibleFieldDefs.IndexOfName(fieldName);
    if (index < 0) db::DatabaseError("Field '" + fieldName + "' not found", Name());
    value = cursor.LastAutoincValue(index);
  });
  return value;
}

}  // namespace dud
