// A field object: one column of a dataset as its callers see it. The value always comes from the
// dataset's record buffer for the current state (the active record while browsing or editing, the
// record being calculated in OnCalcFields, ...); a field holds no value of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/db/dataset_types.h"
#include "platform/db/field_type.h"
#include "platform/db/variant.h"

namespace db {

class TDataSet;

class TField {
 public:
  virtual ~TField() = default;
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  TDataSet* DataSet() const { return dataSet_; }
  const std::string& FieldName() const { return fieldName_; }
  TFieldType DataType() const { return dataType_; }
  TFieldKind FieldKind() const { return fieldKind_; }
  bool Calculated() const { return fieldKind_ == fkCalculated || fieldKind_ == fkLookup; }
  // Characters for strings, bytes for byte fields; 0 where the type fixes the size.
  int Size() const { return size_; }
  // 1-based position of the field's definition in the dataset's FieldDefs; 0 for calculated fields.
  int FieldNo() const { return fieldNo_; }
  // Position in the dataset's Fields.
  int Index() const { return index_; }

  // The caption of the field in controls and messages; the field name unless set.
  const std::string& DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(std::string label) { displayLabel_ = std::move(label); }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool Required() const { return required_; }
  void SetRequired(bool required) { required_ = required; }
  // A field of a writable dataset that is not read-only and not a lookup field.
  bool CanModify() const;

  // Lookup fields: the value of LookupResultField in the row of LookupDataSet whose
  // LookupKeyFields equal this dataset's KeyFields (lists separated by ';').
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet* dataSet) { lookupDataSet_ = dataSet; }
  const std::string& KeyFields() const { return keyFields_; }
  void SetKeyFields(std::string fields) { keyFields_ = std::move(fields); }
  const std::string& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(std::string fields) { lookupKeyFields_ = std::move(fields); }
  const std::string& LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(std::string field) { lookupResultField_ = std::move(field); }

  // Values. Reading a null gives 0, false or "" through the typed accessors; assigning converts to
  // the field's type (EConvertError for text that is no value of it, EDatabaseError for a value out
  // of the field's range) and is refused outside the dataset's edit states.
  bool IsNull() const;
  Variant Value() const;
  void SetValue(const Variant& value);
  Variant AsVariant() const { return Value(); }
  void SetAsVariant(const Variant& value) { SetValue(value); }
  void Clear() { SetValue(Null{}); }
  std::string AsString() const;
  void SetAsString(std::string_view text);
  int32_t AsInteger() const;
  void SetAsInteger(int32_t value) { SetValue(value); }
  int64_t AsLargeInt() const;
  void SetAsLargeInt(int64_t value) { SetValue(value); }
  double AsFloat() const;
  void SetAsFloat(double value) { SetValue(value); }
  double AsCurrency() const;
  void SetAsCurrency(double value) { SetValue(Currency{value}); }
  bool AsBoolean() const;
  void SetAsBoolean(bool value) { SetValue(value); }
  // Days since 1899-12-30.
  double AsDateTime() const;
  void SetAsDateTime(double value) { SetValue(DateTime{value}); }

  // The text shown by controls (money in the currency format, numbers in the general form, dates in
  // the short date format); "" for null.
  std::string DisplayText() const;
  // The text offered for editing, and its assignment ("" clears the field).
  std::string Text() const { return AsString(); }
  void SetText(std::string_view text) { SetAsString(text); }

  // Events. OnValidate runs before a new value is stored, and reading the field inside it gives
  // the new value; throwing refuses the value. OnChange runs after the value was stored.
  std::function<void(TField&)> OnValidate;
  std::function<void(TField&)> OnChange;

 protected:
  TField(TFieldType dataType, int size) : dataType_(dataType), size_(size) {}

  // The value in the field's storage form (a non-null value of any type in, EConvertError or
  // EDatabaseError when it has no meaning for the field).
  virtual Variant ToStored(const Variant& value) const = 0;
  // Text of a non-null stored value; `display` asks for the display form.
  virtual std::string FormatText(const Variant& value, bool display) const;
  // The value of a text assignment (non-empty text).
  virtual Variant ParseText(std::string_view text) const;

 private:
  friend class TDataSet;

  TDataSet* dataSet_ = nullptr;
  std::string fieldName_;
  TFieldType dataType_;
  TFieldKind fieldKind_ = fkData;
  int size_;
  int fieldNo_ = 0;
  int index_ = -1;
  int calcIndex_ = -1;  // slot among the calculated values of a record buffer
  std::string displayLabel_;
  bool visible_ = true;
  bool readOnly_ = false;
  bool required_ = false;
  TDataSet* lookupDataSet_ = nullptr;
  std::string keyFields_;
  std::string lookupKeyFields_;
  std::string lookupResultField_;
  const Variant* validating_ = nullptr;  // the value being validated, while OnValidate runs
};

}  // namespace db
