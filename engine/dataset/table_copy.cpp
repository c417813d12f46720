// TDUDTable: restructuring, copying and importing. Each of them fills a new table and puts it in
// place only once it is complete, so a failure at any step leaves the existing table as it was.
#include <array>
#include <optional>

#include "engine/core/error_table.h"
#include "engine/dataset/definition_conversions.h"
#include "engine/dataset/new_table_definitions.h"
#include "engine/dataset/structure_operation.h"
#include "platform/db/field.h"
#include "platform/os/random.h"

namespace dud {

namespace {

// A line of the error text an operation collects (the table's text filled with the arguments).
template <class... Args>
std::string Note(int32_t code, const Args&... args) {
  const std::array<MessageArg, sizeof...(Args)> packed{detail::ToMessageArg(args)...};
  return FormatMessage(ErrorText(code), packed).value_or(ErrorText(code));
}

std::string NoteOf(const std::exception& error) { return std::string(error.what()) + "\r\n"; }

// What a record copy does when a record cannot be stored.
enum class RecordFailure {
  Raise,        // raise at once; a value that does not fit raises too
  NoteAndSkip,  // note it, skip the record and go on
  NoteAndStop,  // note it and end the copy unsuccessfully
};

// For each field of the target, the field of the source with the same name (-1: none).
std::vector<int> FieldsByName(const db::TDataSet& source, const db::TDataSet& target) {
  std::vector<int> fields;
  for (int i = 0; i < target.FieldCount(); ++i) {
    const db::TField* field = source.FindField(target.Fields(i).FieldName());
    fields.push_back(field != nullptr ? field->Index() : -1);
  }
  return fields;
}

// Fills the record being inserted into the target from the source's current one, field i of the
// target taking field sourceFields[i]. A value that does not fit its field is left NULL, noted
// and counted (unless failures raise).
void FillRecord(db::TDataSet& source, TDUDTable& target, const std::vector<int>& sourceFields,
                RecordFailure onFailure, int number, std::string& notes, int& emptied) {
  for (int i = 0; i < target.FieldCount(); ++i) {
    if (sourceFields[i] < 0) continue;
    db::TField& field = target.Fields(i);
    const db::TField& from = source.Fields(sourceFields[i]);
    // A value that cannot be read (a failing file) ends a copy that stops at failures, which must
    // not pass as complete without it; a copy that skips failures (a salvage) notes it as well.
    std::optional<db::Variant> value;
    if (onFailure != RecordFailure::NoteAndSkip) value = from.Value();
    try {
      field.SetValue(value ? *value : from.Value());
    } catch (const std::exception& e) {
      if (onFailure == RecordFailure::Raise) throw;
      field.Clear();
      ++emptied;
      notes += Note(30930, number, field.FieldName(), e.what());
    }
  }
}

// Appends every record of the source to the target, field i of the target taking field
// sourceFields[i] of the source. A value that does not fit its new field leaves it NULL with a
// note (unless failures raise). Progress runs from `progressMin` to `progressMax`; a handler that
// answers stop ends the copy unsuccessfully. Returns whether the copy ran to the end; `losses`
// counts the values left empty and the records skipped.
bool CopyRecords(TDUDTable& sender, db::TDataSet& source, TDUDTable& target, const std::vector<int>& sourceFields,
                 RecordFailure onFailure, const TDUDProgressEvent& progress, int progressMin, int progressMax,
                 std::string& errors, TDUDCopyLosses& losses) {
  const int total = std::max(source.RecordCount(), 1);
  int number = 0;
  for (source.First(); !source.Eof(); source.Next()) {
    ++number;
    // A record that cannot be stored is tried once more from the start before a copy that goes
    // on without it gives it up: a passing failure of the target's file must not cost a record.
    const int attempts = onFailure == RecordFailure::NoteAndSkip ? 2 : 1;
    std::string notes, failure;
    int emptied = 0;
    bool stored = false;
    for (int attempt = 0; attempt < attempts && !stored; ++attempt) {
      notes.clear();
      emptied = 0;
      target.Append();
      FillRecord(source, target, sourceFields, onFailure, number, notes, emptied);
      try {
        target.Post();
        stored = true;
      } catch (const std::exception& e) {
        target.Cancel();
        if (onFailure == RecordFailure::Raise) throw;
        failure = e.what();
      }
    }
    errors += notes;
    losses.FieldsEmptied += emptied;
    if (!stored) {
      ++losses.RecordsDropped;
      errors += Note(30931, number, failure);
      if (onFailure == RecordFailure::NoteAndStop) return false;
    }
    if (progress) {
      bool continueCopy = true;
      progress(sender, progressMin + (progressMax - progressMin) * number / total, continueCopy);
      if (!continueCopy) {
        errors += Note(30932);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void TDUDTable::PrepareSibling(TDUDTable& sibling, const std::string& tableName,
                               const std::string& databaseName) const {
  sibling.SetName(Name());
  sibling.SetSessionName(SessionName());
  sibling.SetDatabaseName(databaseName.empty() ? DatabaseName() : databaseName);
  if (databaseName.empty()) sibling.SetInMemory(InMemory());
  sibling.SetTableName(tableName);
}

bool TDUDTable::RestructureTable(std::string& errors) {
  CheckInactive();
  StructureOperation operation(*this);
  if (operation.InTransaction()) RaiseError(20180, "RestructureTable");
  const TableCursors& tables = operation.Tables();
  const std::string& tableName = operation.TableName();

  // Definitions not read or given are the table's own.
  TDUDAdvFieldDefs fields = advFieldDefs_;
  TDUDAdvIndexDefs indexes;
  TDUDAdvFieldDefs stored;
  {
    const auto cursor = tables.Cursor(tableName, true);
    stored = AdvFieldDefsFromEngine(cursor->PhysicalFieldDefs, cursor->ConstraintDefs);
    if (fields.Count() == 0) fields = stored;
    indexes.AssignPermanent(advIndexDefs_.Count() > 0 || storedAdvIndexDefs_.Count() > 0
                                ? advIndexDefs_
                                : AdvIndexDefsFromEngine(cursor->GetIndexDefs()));
  }
  NormaliseAdvFieldDefs(fields);
  CheckAdvFieldDefs(fields, tableName);
  NormaliseMaxIndexedSizes(indexes, fields);
  const TDUDTableDefinitions definitions = BuildTableDefinitions(fields, indexes, tableName, false);

  Fire(BeforeRestructure);
  std::string asideName;
  try {
    asideName = tables.CreateAside(tableName, definitions);
  } catch (const std::exception& e) {
    errors += Note(30933, e.what());
    return false;
  }
  bool copied = false;
  try {
    TDUDTable source, target;
    PrepareSibling(source, tableName);
    PrepareSibling(target, asideName);
    source.Open();
    target.Open();
    // A field keeps the values of the stored field with its number, whatever its name now.
    std::vector<int> sourceFields;
    for (int i = 0; i < fields.Count(); ++i) {
      const TDUDAdvFieldDef* old = fields.Item(i).ObjectID < 0 ? nullptr : stored.FindByObjectID(fields.Item(i).ObjectID);
      const db::TField* field = old != nullptr ? source.FindField(old->Name) : nullptr;
      sourceFields.push_back(field != nullptr ? field->Index() : -1);
    }
    TDUDCopyLosses losses;
    copied = CopyRecords(*this, source, target, sourceFields, RecordFailure::NoteAndStop, OnRestructureProgress, 0, 99,
                         errors, losses);
  } catch (const std::exception& e) {
    errors += NoteOf(e);
  }
  if (!copied) {
    tables.DropQuietly(asideName);
    return false;
  }
  try {
    tables.PutInPlace(asideName, tableName);
  } catch (const std::exception& e) {
    errors += Note(30934, e.what());
    return false;
  }
  ForgetDefinitions();
  Fire(AfterRestructure);
  return true;
}

bool TDUDTable::CopyTable(const std::string& targetTableName, const TDUDCopyTableOptions& options,
                          std::string& errors) {
  TDUDCopyLosses losses;
  return CopyTable(targetTableName, options, errors, losses);
}

bool TDUDTable::CopyTable(const std::string& targetTableName, const TDUDCopyTableOptions& options,
                          std::string& errors, TDUDCopyLosses& losses) {
  if (Active()) CheckBrowseMode();
  StructureOperation operation(*this);
  try {
    const bool sameFile = options.TargetFileName.empty() ||
                          AsciiEqualIgnoringCase(options.TargetFileName, operation.Database().DatabaseFileName());
    // A target in another file is reached through a database component of the copy's own.
    std::unique_ptr<TDUDDatabase> other;
    if (!sameFile) {
      other = std::make_unique<TDUDDatabase>(nullptr, "TempDb" + std::to_string(os::RandomBelow(1000000)));
      other->SetSessionName(SessionName());
      other->SetDatabaseName(other->Name());
      other->SetDatabaseFileName(options.TargetFileName);
      other->SetPassword(options.TargetPassword);
      other->SetConnected(true);
    }
    const TableCursors targets(sameFile ? operation.Database() : *other, sameFile && InMemory());
    const std::string targetDatabaseName = sameFile ? DatabaseName() : other->Name();
    if (sameFile && AsciiEqualIgnoringCase(targetTableName, operation.TableName()))
      RaiseError(30447, targetDatabaseName, targetTableName);
    const bool replacing = targets.Exists(targetTableName);
    if (replacing && !options.Overwrite) RaiseError(30448, targetDatabaseName, targetTableName);

    Fire(BeforeCopy);
    std::string createdName;
    try {
      const auto cursor = operation.Tables().Cursor(operation.TableName(), true);
      TDUDAdvFieldDefs fields = AdvFieldDefsFromEngine(cursor->PhysicalFieldDefs, cursor->ConstraintDefs);
      TDUDAdvIndexDefs indexes;
      if (options.CopyIndexes) indexes.AssignPermanent(AdvIndexDefsFromEngine(cursor->GetIndexDefs()));
      NormaliseAdvFieldDefs(fields);
      NormaliseMaxIndexedSizes(indexes, fields);
      const TDUDTableDefinitions definitions = BuildTableDefinitions(fields, indexes, targetTableName, false);
      createdName = replacing ? targets.CreateAside(targetTableName, definitions) : targetTableName;
      if (!replacing) targets.Create(targetTableName, definitions);
    } catch (const std::exception& e) {
      RaiseError(30450, targetDatabaseName, targetTableName, e.what());
    }

    bool copied = false;
    try {
      TDUDTable source, target;
      PrepareSibling(source, operation.TableName());
      PrepareSibling(target, createdName, sameFile ? std::string() : targetDatabaseName);
      source.Open();
      target.Open();
      copied = CopyRecords(*this, source, target, FieldsByName(source, target),
                           options.IgnoreErrors ? RecordFailure::NoteAndSkip : RecordFailure::Raise, OnCopyProgress,
                           options.ProgressMin, options.ProgressMax, errors, losses);
    } catch (...) {
      targets.DropQuietly(createdName);
      throw;
    }
    if (!copied) {
      targets.DropQuietly(createdName);
      return false;
    }
    if (replacing) targets.PutInPlace(createdName, targetTableName);
    Fire(AfterCopy);
    return true;
  } catch (const std::exception& e) {
    if (!options.IgnoreErrors) throw;
    errors += NoteOf(e);
    return false;
  }
}

bool TDUDTable::ImportTable(db::TDataSet& source, std::string& errors) {
  CheckInactive();
  StructureOperation operation(*this);
  const TableCursors& tables = operation.Tables();
  const std::string& tableName = operation.TableName();
  const bool opened = !source.Active();
  if (opened) source.Open();
  Fire(BeforeImport);
  std::string createdName;
  const bool replacing = tables.Exists(tableName);
  try {
    TDUDAdvFieldDefs fields = AdvFieldDefsFromFieldDefs(source.FieldDefs());
    TDUDAdvIndexDefs indexes;
    const TDUDAdvIndexDefs sourceIndexes = AdvIndexDefsFromIndexDefs(source.IndexDefs());
    for (int i = 0; i < sourceIndexes.Count(); ++i) {
      TDUDAdvIndexDef index = sourceIndexes.Item(i);
      if (index.Fields.empty()) {
        errors += Note(30936, index.Name);
        continue;
      }
      if (index.Name.empty() && indexes.Count() == 0) index.Name = "idxPrimaryKey";
      indexes.Add(std::make_unique<TDUDAdvIndexDef>(index));
    }
    NormaliseAdvFieldDefs(fields);
    CheckAdvFieldDefs(fields, tableName);
    NormaliseMaxIndexedSizes(indexes, fields);
    const TDUDTableDefinitions definitions = BuildTableDefinitions(fields, indexes, tableName, false);
    createdName = replacing ? tables.CreateAside(tableName, definitions) : tableName;
    if (!replacing) tables.Create(tableName, definitions);
  } catch (const std::exception& e) {
    errors += Note(30935, e.what());
    if (opened) source.Close();
    return false;
  }
  bool copied = false;
  try {
    TDUDTable target;
    PrepareSibling(target, createdName);
    target.Open();
    const db::TBookmark position = source.GetBookmark();
    db::TControlsDisabled quiet(source);
    TDUDCopyLosses losses;
    copied = CopyRecords(*this, source, target, FieldsByName(source, target), RecordFailure::NoteAndStop,
                         OnImportProgress, 0, 100, errors, losses);
    if (!position.empty() && source.BookmarkValid(position)) source.GotoBookmark(position);
  } catch (const std::exception& e) {
    errors += Note(10403, e.what());
  }
  if (opened) source.Close();
  if (!copied) {
    tables.DropQuietly(createdName);
    return false;
  }
  if (replacing) tables.PutInPlace(createdName, tableName);
  ForgetDefinitions();
  Fire(AfterImport);
  return true;
}

}  // namespace dud
