// TDUDVariant: the engine's single run-time value (a field value, an SQL literal, a parameter, an
// expression result). It holds a value of any base field type in exactly the byte form a memory
// record buffer uses for that type (value_encoding.h), plus a NULL flag:
//
//   CHAR, STRING          Windows-1252 characters and a terminating zero byte
//   WIDECHAR, WIDESTRING  UTF-16LE units and a terminating zero unit
//   integer types         1, 2, 4 or 8 bytes, little-endian, signed or unsigned as the type
//   SINGLE, FLOAT         IEEE 754 single, double;  EXTENDED: x87 80-bit real
//   DATE, TIME            int32 day number (1 = 0001-01-01; INT32_MIN is the empty date),
//                         int32 milliseconds since midnight
//   DATETIME              DATE value followed by TIME value
//   BLOB, MEMO, WIDEMEMO, BYTES, VARBYTES   the raw bytes (MEMO: 8-bit text, WIDEMEMO: UTF-16LE)
//   LOGICAL               int16, 0 false, other true (true written as -1)
//   CURRENCY              IEEE 754 double holding the amount
//
// The buffer is owned, or borrowed from a record buffer or another value (then it must outlive
// this value's use). The value never writes into a borrowed buffer: every change builds a new
// owned one. Text crosses the C++ API as UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/byte_stream.h"
#include "engine/core/field_types.h"
#include "engine/core/platform_variant.h"
#include "engine/core/value_encoding.h"

namespace dud {

// Results of TDUDVariant::Compare.
enum TDUDCompareResult : int {
  crEqual = 0,
  crLess = 1,
  crGreater = 2,
  crLeftNull = 3,   // left is NULL, right is not
  crRightNull = 4,  // right is NULL, left is not
  crBothNull = 5,
};

// The empty date: the DATE value that stands for "no date".
constexpr int32_t kEmptyDate = INT32_MIN;

class TDUDVariant {
 public:
  // A NULL value of the type (bftUnknown: takes the type of the first value stored into it).
  // `size` is the declared size: characters for string types, 0 for no limit; string values
  // converted into this value are cut to it.
  explicit TDUDVariant(TDUDBaseFieldType type = bftUnknown, int32_t size = 0);
  TDUDVariant(const TDUDVariant& other);  // always an owned copy
  TDUDVariant(TDUDVariant&& other) noexcept;
  TDUDVariant& operator=(const TDUDVariant& other);
  TDUDVariant& operator=(TDUDVariant&& other) noexcept;
  ~TDUDVariant();

  TDUDBaseFieldType DataType() const { return type_; }
  int32_t DeclaredSize() const { return declaredSize_; }
  bool IsNull() const { return null_ || data_ == nullptr; }
  bool IsBorrowed() const { return data_ != nullptr && !owned_; }

  // Drops the contents and becomes NULL of the type.
  void SetNull(TDUDBaseFieldType type);
  // Marks the value NULL and keeps type and buffer.
  void SetNullKeepType() { null_ = true; }
  // Raises 30016 for NULL.
  void CheckNotNull() const;

  // Takes type, declared size, bytes and NULL state of the source; with `copy` the bytes are
  // duplicated, without it they are borrowed from the source.
  void Assign(const TDUDVariant& source, bool copy);

  // The bytes in record encoding; nullptr and 0 when there are none.
  const uint8_t* Data() const { return data_; }
  int32_t DataSize() const { return data_ ? dataSize_ : 0; }
  // Stores raw record bytes of the type (bftUnknown: the current type), copied or borrowed, and
  // clears NULL. A size that the type cannot have raises 10495.
  void SetData(const void* bytes, int32_t size, bool copy, TDUDBaseFieldType type = bftUnknown);
  // Copies the bytes out; false (nothing copied) for NULL and for an empty string. Raises 20056
  // when the buffer is smaller than DataSize().
  bool GetData(std::span<uint8_t> buffer) const;

  // Typed setters. A value that has a type keeps it and receives the given value converted to it;
  // a value of type bftUnknown takes the setter's type. An empty string leaves the value NULL.
  void SetString(std::string_view utf8);           // STRING (WIDESTRING into a wide value)
  void SetAnsiString(std::string_view win1252);    // STRING
  void SetWideString(std::u16string_view text);    // WIDESTRING
  void SetShortInt(int8_t value);
  void SetSmallInt(int16_t value);
  void SetInteger(int32_t value);
  void SetLargeInt(int64_t value);
  void SetByte(uint8_t value);
  void SetWord(uint16_t value);
  void SetCardinal(uint32_t value);
  void SetSingle(float value);
  void SetFloat(double value);
  void SetExtended(double value);
  void SetDate(int32_t dayNumber);
  void SetTime(int32_t milliseconds);
  void SetDateTime(DateTimeStamp stamp);
  void SetPlatformDateTime(double dateTime);  // DATETIME from a platform date value
  void SetLogical(bool value);
  void SetCurrency(double amount);

  // Typed getters: the value converted to the getter's type (the value itself is unchanged).
  // NULL raises 30016; a conversion that yields nothing gives the type's zero or empty value.
  std::string AsString() const;  // UTF-8 text
  std::string AsAnsiString() const;
  std::u16string AsWideString() const;
  int8_t AsShortInt() const;
  int16_t AsSmallInt() const;
  int32_t AsInteger() const;
  int64_t AsLargeInt() const;
  uint8_t AsByte() const;
  uint16_t AsWord() const;
  uint32_t AsCardinal() const;
  float AsSingle() const;
  double AsFloat() const;
  double AsExtended() const;
  int32_t AsDate() const;
  int32_t AsTime() const;
  DateTimeStamp AsDateTime() const;
  double AsPlatformDateTime() const;
  bool AsLogical() const;
  double AsCurrency() const;

  // Converts in place to the type (and declared size, see the constructor). NULL stays NULL with
  // the new type; a pair of types without a conversion gives NULL; a failed conversion raises and
  // leaves the value unchanged.
  void ConvertTo(TDUDBaseFieldType type, int32_t size = 0);
  // As ConvertTo, but a failed conversion leaves NULL of the new type instead of raising.
  void ChangeType(TDUDBaseFieldType type, int32_t size = 0);
  // A converted copy.
  TDUDVariant ConvertedTo(TDUDBaseFieldType type, int32_t size = 0) const;

  // Characters of a string value; -1 for NULL and for other types.
  int32_t StringLength() const;

  // Arithmetic in place, this value being the left operand (variant_arithmetic.cpp).
  void Add(const TDUDVariant& right);
  void Multiply(const TDUDVariant& right);
  void Divide(const TDUDVariant& right);
  void Negate();

  // Compares with `right` (variant_compare.cpp). With `nullsAsCodes` a NULL side gives
  // crLeftNull, crRightNull or crBothNull; without it NULL sorts before every value and two NULLs
  // are equal. `partial` compares strings over the shorter length only.
  int Compare(const TDUDVariant& right, bool nullsAsCodes, bool partial, bool caseInsensitive) const;
  // -1, 0 or 1, NULL first.
  int CompareOrder(const TDUDVariant& right, bool partial = false, bool caseInsensitive = false) const;

  // Exchange with the host variant (variant_platform.cpp).
  void FromPlatformVariant(const PlatformVariant& value);
  PlatformVariant ToPlatformVariant() const;

  // Serialized form: type (1 byte), NULL flag (1 byte: 255 NULL, 0 value) and, for a value, its
  // size (int32 little-endian) and bytes. Loading first makes this value NULL of type 0; a
  // truncated or damaged stream raises (10496, 10497, 10495).
  void SaveToStream(ByteSink& stream) const;
  void LoadFromStream(ByteSource& stream);

 private:
  // Replaces the contents with an owned copy of the bytes.
  void SetOwned(TDUDBaseFieldType type, const void* bytes, int32_t size);
  // Takes the converted value and keeps this value's declared size.
  void TakeConverted(TDUDVariant&& converted);
  // Stores `value` (a value of the setter's type) with the setter rule.
  void SetTyped(TDUDVariant&& value);

  TDUDBaseFieldType type_ = bftUnknown;
  int32_t declaredSize_ = 0;
  bool null_ = true;
  const uint8_t* data_ = nullptr;
  int32_t dataSize_ = 0;
  std::unique_ptr<uint8_t[]> owned_;
};

}  // namespace dud
