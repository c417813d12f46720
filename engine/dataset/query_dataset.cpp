/*
 * Implements the query dataset and the link that re-runs it for a master dataset. Changing the SQL
 * lines disconnects the query; with parameter checking on, the text is parsed again with quoted
 * colons hidden, and old values are kept by name. Opening prepares a local SQL processor, fills
 * unbound parameters from the master, copies all parameters into the processor and runs it, then
 * shows the returned cursor. Closing unprepares, which frees the processor and releases the
 * database reference. ExecSQL takes the same path without a result and keeps the affected-row
 * count.
 */
#include "engine/dataset/query_dataset.h"

#include "engine/core/errors.h"
#include "engine/core/field_types.h"
#include "engine/sql/sql_processor.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"

namespace dud {

namespace {

// A string made of one colon in double quotes is no parameter; it is hidden from the parameter
// parser and put back afterwards.
constexpr std::string_view kQuotedColon = "\":\"";
// Every occurrence of this marker is turned back into a quoted colon after parsing, including any
// that the SQL itself contained.
constexpr std::string_view kCutColon = "<cut colon>";

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The framework's value as the engine's host value: the two variants hold the same alternatives.
PlatformVariant ToPlatformVariant(const db::Variant& value) {
  // Empty, null, currency and date-time get their engine counterparts. Every other alternative is
  // returned unchanged as the same type.
  return std::visit(
      [](const auto& v) -> PlatformVariant {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, db::Empty>) return PlatformEmpty{};
        else if constexpr (std::is_same_v<T, db::Null>) return PlatformNull{};
        else if constexpr (std::is_same_v<T, db::Currency>) return PlatformCurrency{v.amount};
        else if constexpr (std::is_same_v<T, db::DateTime>) return PlatformDate{v.value};
        else return v;
      },
      value);
}

// One query parameter as an SQL parameter: typed with the engine base type of its data type
// (untyped ones stay empty), a null as a null of that type.
void CopyParameter(const db::TParam& from, TDUDSQLParam& to) {
  to.SetName(from.Name());
  if (from.DataType() == db::ftUnknown) return;
  const TDUDBaseFieldType type = BaseTypeOf(AdvancedTypeOfDatasetType(from.DataType()));
  if (from.IsNull()) {
    to.ConvertTo(type);
    return;
  }
  // Time values pass as a date-time and BLOBs as bytes of their string form, rather than through
  // the general variant conversion. The ConvertTo below then brings each one to the base type.
  if (from.DataType() == db::ftTime) {
    to.FromPlatformVariant(PlatformDate{from.AsDateTime()});
  } else if (from.DataType() == db::ftBlob) {
    const std::string bytes = from.AsString();
    to.FromPlatformVariant(PlatformBytes(bytes.begin(), bytes.end()));
  } else {
    to.FromPlatformVariant(ToPlatformVariant(from.Value()));
  }
  to.ConvertTo(type);
}

}  // namespace

// ----- The parameter link

db::TDataSet* TDUDQueryDataLink::DetailDataSet() const { return &query_; }

void TDUDQueryDataLink::RecordChanged(db::TField* field) {
  // Only a change of record, with no field given, re-runs the query; a change to a single master
  // field does not.
  if (field == nullptr) RefreshQuery();
}

void TDUDQueryDataLink::CheckBrowseMode() {
  if (query_.Active()) query_.CheckBrowseMode();
}

// The query runs again for the master's new record, its controls disabled while it does.
void TDUDQueryDataLink::RefreshQuery() {
  db::TDataSet* master = DataSet();
  if (!query_.Active() || master == nullptr) return;
  db::TControlsDisabled disabled(query_);
  // While the master is inactive or setting a key, the query keeps its old result.
  if (master->Active() && master->State() != db::dsSetKey) {
    // Close unprepares, so Open prepares again, and TakeMasterValues reads the master's current
    // record.
    query_.Close();
    query_.Open();
  }
}

// ----- The query

TDUDQuery::TDUDQuery() = default;

TDUDQuery::~TDUDQuery() {
  // Disconnect runs first, so the processor and the database reference are released before the
  // dataset is closed for destruction.
  Disconnect();
  CloseForDestruction();
}

void TDUDQuery::SetSQL(const std::vector<std::string>& lines) {
  // Identical lines change nothing: an open query stays open and prepared.
  if (lines == sql_) return;
  Disconnect();
  sql_ = lines;
  SQLChanged();
}

void TDUDQuery::AddSQL(const std::string& line) {
  // Unlike SetSQL, adding or clearing always goes through SQLChanged, which closes and unprepares
  // an open query.
  sql_.push_back(line);
  SQLChanged();
}

void TDUDQuery::ClearSQL() {
  sql_.clear();
  SQLChanged();
}

std::string TDUDQuery::SQLText() const {
  std::string text;
  // Each line, the last one included, ends in a newline, so {"a", "b"} gives "a\nb\n".
  for (const std::string& line : sql_) text += line + "\n";
  return text;
}

void TDUDQuery::SQLChanged() {
  Disconnect();
  // Without parameter checking the text is kept as written, and the existing parameters are left
  // as they are.
  if (!paramCheck_) {
    parsedText_ = SQLText();
    return;
  }
  db::TParams found;
  // In WHERE T = ":" AND Z = :p the quoted colon is hidden during parsing, so only :p becomes a
  // parameter.
  const std::string parsed = found.ParseSQL(ReplaceAll(SQLText(), kQuotedColon, kCutColon), true);
  parsedText_ = ReplaceAll(parsed, kCutColon, kQuotedColon);
  // Old values move to new parameters of the same name before the list is replaced. A value set
  // before another line is added therefore survives.
  found.AssignValues(params_);
  params_ = std::move(found);
}

void TDUDQuery::SetRequestLive(bool live) {
  CheckInactive();
  requestLive_ = live;
}

void TDUDQuery::SetTypeNameSynonyms(bool enabled) {
  if (enabled == typeNameSynonyms_) return;
  Disconnect();
  typeNameSynonyms_ = enabled;
}

void TDUDQuery::SetDataSource(db::TDataSource* source) {
  if (IsLinkedTo(source)) db::DatabaseError("Circular datalinks are not allowed", Name());
  dataLink_.SetDataSource(source);
}

// ----- Preparing and running

void TDUDQuery::SetPrepared(bool prepared) {
  // An open cursor forbids preparing. Before unpreparing, the dataset's external cursor is
  // cleared.
  if (IsCursorOpen()) {
    if (prepared) RaiseError(30141);
    SetExternalCursor(nullptr);
  }
  if (prepared == Prepared()) return;
  if (!prepared) {
    Unprepare();
    return;
  }
  // These are reset on every prepare. The count is -1 until an unprepare saves one, and
  // keepRowsAffected_ stays true until a run returns a cursor.
  savedRowsAffected_ = -1;
  keepRowsAffected_ = true;
  const std::string text = SQLText();
  // An empty list gives "" and a single empty line gives "\n"; both are shorter than 2 and
  // refused.
  if (text.size() < 2) RaiseError(30142);
  try {
    // The database is referenced before the processor is built. On any failure both are undone and
    // the exception passes on, so the query stays unprepared.
    ReferenceDatabase(drPrepared);
    processor_ = std::make_unique<TDUDLocalSQLProcessor>(TDUDQueryContext{SessionName(), DatabaseName(), InMemory(), typeNameSynonyms_},
                                                         requestLive_);
    processor_->SetSQL(text);
  } catch (...) {
    processor_.reset();
    ReleaseDatabase(drPrepared);
    throw;
  }
}

void TDUDQuery::Unprepare() {
  // This must only run while prepared. A prepare that was never run also saves the processor's
  // count.
  if (keepRowsAffected_) savedRowsAffected_ = processor_->RowsAffected();
  processor_.reset();
  ReleaseDatabase(drPrepared);
}

std::string TDUDQuery::Plan() const { return Prepared() && Active() ? processor_->Plan() : std::string(); }

int64_t TDUDQuery::RowsAffected() const { return Prepared() ? processor_->RowsAffected() : savedRowsAffected_; }

TDUDLocalCursor* TDUDQuery::Run(bool executeOnly) {
  if (sql_.empty()) RaiseError(20034);
  // This does nothing when the query is already prepared, so successive runs reuse one processor.
  SetPrepared(true);
  // Master values are taken first, so PassParameters copies them together with the caller's
  // values.
  TakeMasterValues();
  PassParameters();
  TDUDLocalCursor* cursor = nullptr;
  if (executeOnly) {
    processor_->ExecuteNoResult();
  } else {
    cursor = processor_->Execute();
    // The result is read-only when either the processor or the database says so.
    if (cursor != nullptr) SetReadOnly(processor_->ReadOnly() || Database()->ReadOnly());
  }
  keepRowsAffected_ = cursor == nullptr;
  return cursor;
}

void TDUDQuery::TakeMasterValues() {
  db::TDataSet* master = dataLink_.DataSet();
  if (master == nullptr) return;
  for (int i = 0; i < params_.Count(); ++i) {
    db::TParam& param = params_.Items(i);
    if (param.Bound()) continue;
    // The value is marked unbound again, so the next run takes the master's new record. A null
    // master value becomes an integer null.
    param.SetValue(master->FieldByName(param.Name()).Value());
    param.SetBound(false);
    if (param.IsNull()) param.SetDataType(db::ftInteger);
  }
}

void TDUDQuery::PassParameters() {
  TDUDSQLParams& target = processor_->Params();
  target.Clear();
  for (int i = 0; i < params_.Count(); ++i) CopyParameter(params_.Items(i), target.AddParam());
}

void TDUDQuery::ExecSQL() {
  CheckInactive();
  ReferenceDatabase(drExecuting);
  try {
    // This reference for executing comes on top of the one SetPrepared takes. Both are released on
    // success and on failure.
    Run(true);
  } catch (...) {
    if (Prepared()) Unprepare();
    ReleaseDatabase(drExecuting);
    throw;
  }
  // Unpreparing after a run without a cursor saves the count that RowsAffected reports afterwards.
  Unprepare();
  ReleaseDatabase(drExecuting);
}

// ----- Opening and closing

void TDUDQuery::OpenCursor() {
  TDUDDatabase& database = ReferenceDatabase(drOpen);
  // Silent mode is forced on while running and restored on both the normal and the error path.
  const bool silent = database.SilentMode();
  database.SetSilentMode(true);
  TDUDLocalCursor* cursor = nullptr;
  try {
    cursor = Run(false);
  } catch (...) {
    database.SetSilentMode(silent);
    throw;
  }
  database.SetSilentMode(silent);
  // The statement has already run by this point, so a statement without a result is refused with
  // 20001 only after its effects are done.
  if (cursor == nullptr) RaiseError(20001);
  SetExternalCursor(cursor);
}

// The cursor belongs to the processor's last statement: closing forgets it and unprepares, which
// frees the statement and its result.
void TDUDQuery::CloseCursor() {
  TDUDDataSet::CloseCursor();
  if (Prepared()) Unprepare();
  ReleaseDatabase(drOpen);
}

void TDUDQuery::Disconnect() {
  Close();
  if (Prepared()) Unprepare();
}

void TDUDQuery::Refresh() {
  // A read-only result is a copy, so only closing and opening again runs the statement anew; a
  // live result refreshes through the base dataset.
  if (Active() && ReadOnly()) {
    Close();
    Open();
    return;
  }
  TDUDDataSet::Refresh();
}

}  // namespace dud
