// Opening and closing, states and notifications, fields and their values, calculated fields.
#include "platform/db/dataset.h"

#include <algorithm>
#include <exception>

#include "platform/db/application_exceptions.h"
#include "platform/db/data_source.h"
#include "platform/db/names.h"
#include "platform/db/typed_fields.h"

namespace db {

TDataSet::~TDataSet() {
  // A concrete dataset has closed already (CloseForDestruction); what remains are the links of the
  // data sources that still show this dataset.
  for (TDataSource* source : std::vector<TDataSource*>(dataSources_)) source->SetDataSet(nullptr);
}

// `destroying_` makes the close skip the BeforeClose and AfterClose handlers.
void TDataSet::CloseForDestruction() {
  destroying_ = true;
  Close();
}

void TDataSet::Fire(const TDataSetNotifyEvent& event) {
  if (event) event(*this);
}

void TDataSet::SetActive(bool active) {
  if (active == Active()) return;
  if (active) {
    Fire(BeforeOpen);
    // While opening, Active() is false, so operations that check for an open dataset still refuse.
    state_ = dsOpening;
    try {
      OpenCursor();
      InternalInitFieldDefs();
      InternalOpen();
      UpdateBufferCount();
      bof_ = true;
    } catch (...) {
      state_ = dsInactive;
      CloseCursor();
      throw;
    }
    // Only a completed open reaches SetState, which tells the controls and links.
    SetState(dsBrowse);
    Fire(AfterOpen);
    return;
  }
  if (!destroying_) Fire(BeforeClose);
  // Closing never posts: an edit or insert in progress is cancelled in the source, so that
  // whatever the edit holds (a record lock) is released. After BeforeClose, so that a handler
  // that stops the close leaves the edit intact.
  if (state_ == dsEdit || state_ == dsInsert) InternalCancel();
  SetState(dsInactive);
  CloseCursor();
  if (!destroying_) Fire(AfterClose);
}

void TDataSet::CloseCursor() {
  // Resets the ring to empty and marks the position unknown (-1), as on a dataset never opened.
  buffers_.clear();
  bufferCount_ = 0;
  recordCount_ = 0;
  activeRecord_ = 0;
  currentRecord_ = -1;
  bof_ = eof_ = true;
  // Only an open cursor is closed, so this also serves an open that failed before its cursor
  // existed.
  if (IsCursorOpen()) InternalClose();
  // Only fields made from the field definitions are dropped; persistent fields survive a close.
  if (defaultFields_) {
    fields_.clear();
    defaultFields_ = false;
  }
  calcFieldCount_ = 0;
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset", name_);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset", name_);
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", name_);
}

// Any real state change clears the modified flag and sends deUpdateState; setting the same state
// does nothing.
void TDataSet::SetState(TDataSetState state) {
  if (state_ == state) return;
  state_ = state;
  modified_ = false;
  DataEvent(deUpdateState);
}

TDataSet::TTempState::TTempState(TDataSet& dataSet, TDataSetState state)
    : dataSet_(dataSet), savedState_(dataSet.state_), savedModified_(dataSet.modified_) {
  // Set directly, not through SetState, so nothing is notified; the depth counter makes DataEvent
  // keep controls silent until the matching destructor. Nested scopes restore in reverse order.
  dataSet_.state_ = state;
  ++dataSet_.tempStateDepth_;
}

TDataSet::TTempState::~TTempState() {
  dataSet_.state_ = savedState_;
  dataSet_.modified_ = savedModified_;
  --dataSet_.tempStateDepth_;
}

void TDataSet::DataEvent(TDataEvent event, TField* field, int distance) {
  if (event == deFieldChange && field != nullptr) {
    // Only data and internal-calculated fields mark the record modified and trigger a
    // recalculation; calculated fields are written in calc-fields state, which sends no
    // notification (see SetFieldValue), so this cannot recurse.
    if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) {
      modified_ = true;
      if (autoCalcFields_ && state_ != dsSetKey && calcFieldCount_ > 0 && ActiveBuffer() != nullptr) {
        GetCalcFields(*ActiveBuffer());
      }
    }
    // A field's OnChange runs even in a temporary state, because it comes before the depth check.
    if (field->OnChange) field->OnChange(*field);
  }
  // Temporary states (calculating, filtering, building keys) show nothing to controls.
  if (tempStateDepth_ > 0) return;
  const bool onlyFollowing = disableCount_ > 0;
  // While suspended, a close or a layout change raises the event sent on resume from
  // deDataSetChange to deLayoutChange.
  if (onlyFollowing && ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange)) {
    enableEvent_ = deLayoutChange;
  }
  if (dataSources_.empty()) return;
  // A copy, because a handler may detach a data source while the loop runs.
  for (TDataSource* source : std::vector<TDataSource*>(dataSources_)) {
    source->DataEvent(event, field, distance, onlyFollowing);
  }
}

void TDataSet::DisableControls() {
  // Only the outermost call records the state and resets the event to send on resume; nested calls
  // just count.
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  // An unmatched EnableControls is ignored, and only the call that brings the count to zero
  // notifies.
  if (disableCount_ == 0) return;
  if (--disableCount_ > 0) return;
  // Example: suspended in browse, resumed in edit, gives deUpdateState first, then the recorded
  // event, unless the dataset was closed when suspended or is closed now.
  if (disableState_ != state_) DataEvent(deUpdateState);
  if (disableState_ != dsInactive && Active()) DataEvent(enableEvent_);
}

TControlsDisabled::TControlsDisabled(TDataSet& dataSet)
    : dataSet_(dataSet), uncaughtOnEntry_(std::uncaught_exceptions()) {
  dataSet_.DisableControls();
}

TControlsDisabled::~TControlsDisabled() {
  try {
    dataSet_.EnableControls();
  } catch (...) {
    // The work in between is done or failed already; a control that fails to show its result must
    // not end the program. An exception already unwinding is the one to report.
    if (std::uncaught_exceptions() == uncaughtOnEntry_) HandleApplicationException();
  }
}

// Example: for orders and dsLines, dsLines shows lines; lines follows dsOrders, which shows
// orders, so the result is true. The walk ends false at a source without a dataset or a dataset
// without a master.
bool TDataSet::IsLinkedTo(const TDataSource* source) const {
  while (source != nullptr) {
    const TDataSet* dataSet = source->DataSet();
    if (dataSet == nullptr) return false;
    if (dataSet == this) return true;
    source = dataSet->GetDataSource();
  }
  return false;
}

// ----- Fields

TField& TDataSet::Fields(int index) const {
  // A wrong index fails with the index in the message instead of reading outside `fields_`.
  if (index < 0 || index >= FieldCount()) {
    DatabaseError("Field index out of range (" + std::to_string(index) + ")", name_);
  }
  return *fields_[index];
}

TField* TDataSet::FindField(std::string_view name) const {
  for (const auto& field : fields_) {
    // The first match wins; AddField refuses duplicate names, so there is at most one for
    // persistent fields.
    if (SameName(field->FieldName(), name)) return field.get();
  }
  return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const {
  TField* field = FindField(name);
  if (field == nullptr) DatabaseError("Field '" + std::string(name) + "' not found", name_);
  return *field;
}

std::vector<TField*> TDataSet::GetFieldList(std::string_view fieldNames) const {
  std::vector<TField*> list;
  // The first unknown name fails the whole call, through FieldByName.
  for (const std::string& name : SplitNames(fieldNames)) list.push_back(&FieldByName(name));
  return list;
}

TField& TDataSet::AddField(std::string name, TFieldType dataType, int size, TFieldKind kind) {
  std::unique_ptr<TField> field = CreateFieldForType(dataType, size);
  // CreateFieldForType gives no field for an unknown type.
  if (!field) {
    DatabaseError("Field '" + name + "' is of an unknown type (" + std::to_string(dataType) + ")", name_);
  }
  return AddField(std::move(field), std::move(name), kind);
}

TField& TDataSet::AddField(std::unique_ptr<TField> field, std::string name, TFieldKind kind) {
  // Fields can only be declared while the dataset is closed.
  CheckInactive();
  if (FindField(name) != nullptr) DatabaseError("Duplicate field name '" + name + "'", name_);
  field->dataSet_ = this;
  field->fieldName_ = std::move(name);
  field->fieldKind_ = kind;
  // The new field takes the next index; BindFields renumbers all fields again on open.
  field->index_ = FieldCount();
  fields_.push_back(std::move(field));
  return *fields_.back();
}

void TDataSet::OpenFields() {
  // Default fields are made only when no persistent field was declared: one per field definition,
  // in definition order.
  defaultFields_ = fields_.empty();
  if (defaultFields_) {
    for (int i = 0; i < fieldDefs_.Count(); ++i) {
      const TFieldDef& def = fieldDefs_.Items(i);
      std::unique_ptr<TField> field = CreateFieldForType(def.DataType(), def.Size());
      if (!field) {
        // Drops the fields made so far before failing, so no part of the list remains.
        fields_.clear();
        DatabaseError("Field '" + def.Name() + "' is of an unknown type (" + std::to_string(def.DataType()) + ")",
                      name_);
      }
      field->dataSet_ = this;
      field->fieldName_ = def.Name();
      field->required_ = def.Required();
      fields_.push_back(std::move(field));
    }
  }
  // Default and persistent fields are bound the same way.
  BindFields();
}

namespace {

// A field object fits a definition of its own type, and an auto-increment field also fits the
// plain integer that a copy of the column (a query result) holds.
bool FieldFitsDefinition(TFieldType field, TFieldType definition) {
  // An ftAutoInc field fits an ftInteger definition, but an ftInteger field does not fit an
  // ftAutoInc one.
  return field == definition || (field == ftAutoInc && definition == ftInteger);
}

}  // namespace

void TDataSet::BindFields() {
  // Calculated fields get consecutive slots in each buffer's calcValues. Example: fields ID, calc
  // A, NAAM, calc B give A slot 0, B slot 1, and calcFieldCount_ 2.
  calcFieldCount_ = 0;
  for (int i = 0; i < FieldCount(); ++i) {
    TField& field = *fields_[i];
    field.index_ = i;
    if (field.Calculated()) {
      field.fieldNo_ = 0;
      field.calcIndex_ = calcFieldCount_++;
      continue;
    }
    const TFieldDef* def = fieldDefs_.Find(field.FieldName());
    // A persistent data field without a matching definition makes the open fail.
    if (def == nullptr) DatabaseError("Field '" + field.FieldName() + "' not found", name_);
    if (!FieldFitsDefinition(field.DataType(), def->DataType())) {
      DatabaseError("Type mismatch for field '" + field.FieldName() + "', expecting: " +
                        std::to_string(field.DataType()) + " actual: " + std::to_string(def->DataType()),
                    name_);
    }
    field.fieldNo_ = def->FieldNo();
  }
}

// ----- Values

TRecordBuffer* TDataSet::ActiveBuffer() const {
  // Null when the dataset shows no record or the active index lies outside the ring.
  if (recordCount_ == 0 || activeRecord_ >= static_cast<int>(buffers_.size())) return nullptr;
  return buffers_[activeRecord_].get();
}

TRecordBuffer* TDataSet::StateBuffer() const {
  switch (state_) {
    case dsBrowse:
    case dsEdit:
    case dsInsert:
      return ActiveBuffer();
    case dsCalcFields:
    case dsInternalCalc:
      return calcBuffer_;
    case dsFilter:
      return filterBuffer_;
    case dsSetKey:
      return keyStateBuffer_;
    default:
      return nullptr;
  }
}

Variant TDataSet::GetFieldValue(const TField& field) const {
  const TRecordBuffer* buffer = StateBuffer();
  // No buffer for the state (closed, empty or an unsupported state) reads as Null.
  if (buffer == nullptr) return Null{};
  if (field.Calculated()) {
    const auto slot = static_cast<size_t>(field.calcIndex_);
    // A buffer whose calcValues has no slot for this field reads Null instead of failing.
    return slot < buffer->calcValues.size() ? buffer->calcValues[slot] : Variant(Null{});
  }
  return GetFieldData(field, *buffer);
}

void TDataSet::SetFieldValue(TField& field, const Variant& storedValue) {
  // Edit and insert refuse read-only and lookup fields; calc-fields state accepts only calculated
  // fields; key, filter, new-value and internal-calc states accept any field; every other state
  // fails.
  switch (state_) {
    case dsEdit:
    case dsInsert:
      if (field.ReadOnly() || field.FieldKind() == fkLookup) {
        DatabaseError("Field '" + field.DisplayLabel() + "' cannot be modified", name_);
      }
      break;
    case dsCalcFields:
      if (!field.Calculated()) DatabaseError("Dataset not in edit or insert mode", name_);
      break;
    case dsSetKey:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc:
      break;
    default:
      DatabaseError("Dataset not in edit or insert mode", name_);
  }
  TRecordBuffer* buffer = StateBuffer();
  // Edit state with no active buffer fails the same way.
  if (buffer == nullptr) DatabaseError("Dataset not in edit or insert mode", name_);
  if (field.OnValidate) {
    // During OnValidate the field exposes the proposed value; the pointer is cleared whether the
    // handler returns or throws.
    field.validating_ = &storedValue;
    try {
      field.OnValidate(field);
    } catch (...) {
      field.validating_ = nullptr;
      throw;
    }
    field.validating_ = nullptr;
  }
  if (field.Calculated()) {
    buffer->calcValues.at(field.calcIndex_) = storedValue;
  } else {
    SetFieldData(field, *buffer, storedValue);
  }
  // Calc-fields, filter and new-value writes send no notification, so computing calculated fields
  // and filtering stay silent.
  if (state_ != dsCalcFields && state_ != dsFilter && state_ != dsNewValue) DataEvent(deFieldChange, &field);
}

// ----- Calculated fields

void TDataSet::ClearCalcFields(TRecordBuffer& buffer) {
  // Skips the work when there are no calculated fields and the buffer holds none; otherwise every
  // slot is reset to Null, sized to the current count.
  if (calcFieldCount_ == 0 && buffer.calcValues.empty()) return;
  buffer.calcValues.assign(calcFieldCount_, Null{});
}

void TDataSet::GetCalcFields(TRecordBuffer& buffer) {
  if (calcFieldCount_ == 0) return;
  // Calc-fields state makes field reads and writes use `calcBuffer_`, so OnCalcFields and the
  // lookups work on this buffer even when it is not the active one.
  TTempState calcState(*this, dsCalcFields);
  // The previous buffer is kept so that a nested calculation puts it back, on failure too.
  TRecordBuffer* const saved = calcBuffer_;
  calcBuffer_ = &buffer;
  try {
    ClearCalcFields(buffer);
    for (const auto& field : fields_) {
      if (field->FieldKind() == fkLookup) CalcLookupValue(*field, buffer);
    }
    Fire(OnCalcFields);
  } catch (...) {
    calcBuffer_ = saved;
    throw;
  }
  calcBuffer_ = saved;
}

void TDataSet::CalcLookupValue(TField& field, TRecordBuffer& buffer) {
  TDataSet* lookup = field.LookupDataSet();
  // A lookup with no lookup dataset, a closed one, or no result field keeps the Null that
  // ClearCalcFields left.
  if (lookup == nullptr || !lookup->Active() || field.LookupResultField().empty()) return;
  std::vector<Variant> keys;
  for (TField* keyField : GetFieldList(field.KeyFields())) {
    keys.push_back(keyField->Value());
    // Any null key value leaves the lookup field Null.
    if (VarIsNull(keys.back())) return;
  }
  if (keys.empty()) return;
  const std::vector<Variant> result = lookup->Lookup(field.LookupKeyFields(), keys, field.LookupResultField());
  // Only the first result value is used, converted to the field's stored form.
  if (!result.empty() && !VarIsNull(result[0])) buffer.calcValues.at(field.calcIndex_) = field.ToStored(result[0]);
}

bool TDataSet::RecordPassesFilter(TRecordBuffer& buffer) {
  if (!filtered_ || !OnFilterRecord) return true;
  // Calculated fields are computed first so that the filter handler can read them.
  GetCalcFields(buffer);
  TTempState filterState(*this, dsFilter);
  TRecordBuffer* const saved = filterBuffer_;
  filterBuffer_ = &buffer;
  bool accept = true;
  try {
    OnFilterRecord(*this, accept);
  } catch (...) {
    // The handler's failure is the application's to show; the record is decided as it was left.
    HandleApplicationException();
  }
  filterBuffer_ = saved;
  return accept;
}

std::unique_ptr<TRecordBuffer> TDataSet::NewBuffer() {
  std::unique_ptr<TRecordBuffer> buffer = AllocRecordBuffer();
  // Room for every calculated value, all Null.
  buffer->calcValues.assign(calcFieldCount_, Null{});
  return buffer;
}

std::vector<Variant> TDataSet::FieldValuesOf(TRecordBuffer& buffer, const std::vector<TField*>& fields) {
  GetCalcFields(buffer);
  // Calc-fields state points field reads at the scratch buffer, so the dataset's active record
  // does not move.
  TTempState calcState(*this, dsCalcFields);
  TRecordBuffer* const saved = calcBuffer_;
  calcBuffer_ = &buffer;
  std::vector<Variant> values;
  try {
    for (const TField* field : fields) values.push_back(field->Value());
  } catch (...) {
    calcBuffer_ = saved;
    throw;
  }
  calcBuffer_ = saved;
  return values;
}

TGetResult TDataSet::FetchRecord(TRecordBuffer& buffer, TGetMode mode, bool doCheck) {
  const TGetResult result = GetRecord(buffer, mode, doCheck);
  // Calculated fields are computed only for a record actually read.
  if (result == grOK) GetCalcFields(buffer);
  return result;
}

}  // namespace db
