/*
 * Parses ALTER TABLE and RENAME TABLE and runs them on the target table. Renames go straight to
 * the table. ADD, DROP and MODIFY first reload the table's field and index definitions, change
 * them through ChangeDefinitions, and then restructure the table. A std::exception thrown by any
 * of these table operations is reported as error 30265 with its message.
 */
#include "engine/sql/statements/sql_ddl_alter.h"

#include <functional>

#include "engine/core/errors.h"

namespace dud {

void TDUDDDLAlterTable::Parse() {
  // A missing table name fails with 30261; nothing after the table name fails with 30252.
  if (AtEnd()) RaiseError(30261);
  ReadTableName();
  if (AtEnd()) FoundInstead(30252);
  if (IsWord(rwADD)) {
    action_ = TDUDAlterAction::Add;
    Next();
    ReadColumnDefinitionList();
  } else if (IsWord(rwDROP)) {
    action_ = TDUDAlterAction::Drop;
    Next();
    ReadDropList();
  } else if (IsWord(rwMODIFY)) {
    action_ = TDUDAlterAction::Modify;
    Next();
    ReadColumnDefinitionList();
  } else if (IsWord(rwRENAME)) {
    Next();
    // For RENAME TO, the TO word is still the current token, so ExpectWord reads it. For RENAME
    // [COLUMN] old TO new, the old column name comes before TO.
    if (IsWord(rwTO)) {
      action_ = TDUDAlterAction::RenameTable;
    } else {
      action_ = TDUDAlterAction::RenameColumn;
      if (IsWord(rwCOLUMN)) Next();
      oldColumnName_ = ReadName(30274);
    }
    ExpectWord(rwTO, 30352, "TO");
    // The error code for a missing new name depends on whether a table or a column is being
    // renamed.
    newName_ = ReadName(action_ == TDUDAlterAction::RenameTable ? 30231 : 30274);
  } else {
    FoundInstead(30253);
  }
  CheckCommandEnd();
}

void TDUDDDLAlterTable::ReadDropList() {
  // DROP (a, b) and DROP COLUMN a; a bare DROP a drops a as well.
  const bool parenthesized = Token().TokenType == tktLeftParenthesis;
  if (parenthesized || IsWord(rwCOLUMN)) Next();
  for (;;) {
    dropColumns_.push_back(ReadName(30274));
    if (Token().TokenType != tktComma) break;
    Next();
  }
  // Without a parenthesis, the list ends at the first token that is not a comma.
  if (!parenthesized) return;
  if (Token().TokenType != tktRightParenthesis) FoundInstead(30229);
  Next();
}

namespace {

// Failures of the table operations an ALTER runs are reported as failures of the ALTER.
void Altering(const std::function<void()>& operation) {
  // Only a std::exception is rewrapped as 30265; any other thrown type passes through unchanged.
  try {
    operation();
  } catch (const std::exception& e) {
    RaiseError(30265, e.what());
  }
}

}  // namespace

void TDUDDDLAlterTable::Execute(bool, bool&) {
  const auto target = Target();
  TDUDTable& table = target->Table();
  switch (action_) {
    // Renames return at once, without reloading the definitions or restructuring the table.
    case TDUDAlterAction::RenameTable: return Altering([&] { table.RenameTable(newName_); });
    case TDUDAlterAction::RenameColumn: return Altering([&] { table.RenameField(oldColumnName_, newName_); });
    default: break;
  }
  Altering([&] {
    // The definitions are refreshed from the table first, so the changes apply to its current
    // structure.
    table.InitFieldDefs();
    table.UpdateIndexDefs();
  });
  // When ChangeDefinitions returns false, there is nothing to restructure and the table is left as
  // it is.
  if (!ChangeDefinitions(table)) return;
  std::string errors;
  bool restructured = false;
  // A false result fills `errors` and becomes 30347, while a throw becomes 30265 instead.
  Altering([&] { restructured = table.RestructureTable(errors); });
  if (!restructured) RaiseError(30347, errors);
}

bool TDUDDDLAlterTable::ChangeDefinitions(TDUDTable& table) const {
  TDUDAdvFieldDefs& fields = table.AdvFieldDefs();
  bool changed = false;
  switch (action_) {
    case TDUDAlterAction::Add:
      for (const auto& field : FieldDefs()) {
        // A column the table already has fails with 30351, unless it was written with IF NOT
        // EXISTS, in which case it is skipped.
        if (fields.FindByName(field->Name) != nullptr) {
          if (field->IfNotExists) continue;
          RaiseError(30351, field->Name);
        }
        field->ApplyTo(fields.AddNew());
        changed = true;
      }
      break;
    case TDUDAlterAction::Drop:
      // DROP always counts as a change, whatever the names match.
      for (const std::string& name : dropColumns_) fields.DeleteByName(name);
      changed = true;
      break;
    default:
      // MODIFY: each named column must already exist (30259), and it takes only the attributes the
      // text set.
      for (const auto& field : FieldDefs()) {
        TDUDAdvFieldDef* existing = fields.FindByName(field->Name);
        if (existing == nullptr) RaiseError(30259, field->Name);
        field->ApplyTo(*existing);
        changed = true;
      }
      break;
  }
  // The indexes read with the statement are added under every action, with ',' joining their
  // columns; having any of them alone counts as a change.
  for (const TSQLIndexDef& index : IndexDefs()) index.ApplyTo(table.AdvIndexDefs().AddNew(), ',');
  return changed || !IndexDefs().empty();
}

void TDUDDDLRenameTable::Parse() {
  if (AtEnd()) RaiseError(30354);
  ReadTableName();
  ExpectWord(rwTO, 30355, "TO");
  newName_ = ReadName(30230);
  // Setting the action makes Execute follow the same table-rename path as ALTER TABLE ... RENAME
  // TO.
  action_ = TDUDAlterAction::RenameTable;
  CheckCommandEnd();
}

}  // namespace dud
