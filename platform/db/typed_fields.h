// The field classes, one per family of field types, and the choice of class for a field type.
#pragma once

#include <memory>

#include "platform/db/field.h"

namespace db {

// ftString, ftFixedChar, ftWideString, ftGuid: UTF-8 text of at most Size characters; longer text
// is cut at a character boundary.
class TStringField : public TField {
 public:
  explicit TStringField(int size = 20, TFieldType dataType = ftString) : TField(dataType, size) {}

 protected:
  Variant ToStored(const Variant& value) const override;
};

// ftSmallint, ftInteger, ftWord, ftAutoInc: whole numbers within the type's range.
class TIntegerField : public TField {
 public:
  explicit TIntegerField(TFieldType dataType = ftInteger) : TField(dataType, 0) {}
  int64_t MinValue() const;
  int64_t MaxValue() const;

 protected:
  Variant ToStored(const Variant& value) const override;
  Variant ParseText(std::string_view text) const override;
};

class TSmallintField : public TIntegerField {
 public:
  TSmallintField() : TIntegerField(ftSmallint) {}
};
class TWordField : public TIntegerField {
 public:
  TWordField() : TIntegerField(ftWord) {}
};
class TAutoIncField : public TIntegerField {
 public:
  TAutoIncField() : TIntegerField(ftAutoInc) {}
};

class TLargeintField : public TField {
 public:
  TLargeintField() : TField(ftLargeint, 0) {}

 protected:
  Variant ToStored(const Variant& value) const override;
  Variant ParseText(std::string_view text) const override;
};

// ftFloat, ftBCD, ftFMTBcd; with Currency set the display text is money.
class TFloatField : public TField {
 public:
  explicit TFloatField(TFieldType dataType = ftFloat) : TField(dataType, 0) {}
  bool Currency() const { return currency_; }
  void SetCurrency(bool currency) { currency_ = currency; }

 protected:
  Variant ToStored(const Variant& value) const override;
  std::string FormatText(const Variant& value, bool display) const override;
  Variant ParseText(std::string_view text) const override;

 private:
  bool currency_ = false;
};

// ftCurrency: money stored as a double, shown in the locale's currency format.
class TCurrencyField : public TFloatField {
 public:
  TCurrencyField() : TFloatField(ftCurrency) { SetCurrency(true); }

 protected:
  Variant ToStored(const Variant& value) const override;
};

class TBooleanField : public TField {
 public:
  TBooleanField() : TField(ftBoolean, 0) {}

 protected:
  Variant ToStored(const Variant& value) const override;
  std::string FormatText(const Variant& value, bool display) const override;
};

// ftDateTime and ftTimeStamp; TDateField keeps whole days, TTimeField only the time of day.
class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TFieldType dataType = ftDateTime) : TField(dataType, 0) {}

 protected:
  Variant ToStored(const Variant& value) const override;
  std::string FormatText(const Variant& value, bool display) const override;
  Variant ParseText(std::string_view text) const override;
};

class TDateField : public TDateTimeField {
 public:
  TDateField() : TDateTimeField(ftDate) {}
};
class TTimeField : public TDateTimeField {
 public:
  TTimeField() : TDateTimeField(ftTime) {}
};

// ftBytes and ftVarBytes: raw bytes, at most Size of them.
class TBinaryField : public TField {
 public:
  explicit TBinaryField(int size, TFieldType dataType = ftBytes) : TField(dataType, size) {}

 protected:
  Variant ToStored(const Variant& value) const override;
};

// BLOB types: the whole value as bytes.
class TBlobField : public TField {
 public:
  explicit TBlobField(TFieldType dataType = ftBlob) : TField(dataType, 0) {}

 protected:
  Variant ToStored(const Variant& value) const override;
  std::string FormatText(const Variant& value, bool display) const override;
};

// ftMemo, ftFmtMemo, ftOraClob: text BLOBs, UTF-8.
class TMemoField : public TBlobField {
 public:
  explicit TMemoField(TFieldType dataType = ftMemo) : TBlobField(dataType) {}

 protected:
  Variant ToStored(const Variant& value) const override;
  std::string FormatText(const Variant& value, bool display) const override;
};

// The class for a field type; nothing for types the framework has no field class for.
std::unique_ptr<TField> CreateFieldForType(TFieldType dataType, int size);

}  // namespace db
