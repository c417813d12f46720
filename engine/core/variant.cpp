/*
 * Implements storage, copying, typed access, conversion and the stream form of TDUDVariant. The
 * bytes sit behind data_, which points either into owned_ or into memory borrowed from elsewhere;
 * changes replace data_ rather than write through it. Setters build a value of their own type with
 * the variant_internals helpers and hand it to SetTyped, which converts it into this value's
 * existing type. Getters convert through ConvertValue except when the type already matches.
 * LoadFromStream checks header and size with CheckDataSize before it allocates.
 */
#include "engine/core/variant.h"

#include <algorithm>
#include <cstring>

#include "engine/core/errors.h"
#include "engine/core/variant_internals.h"
#include "platform/os/code_page.h"

namespace dud {
namespace {

using namespace variant_internals;

// Bytes of a value of a fixed-size type; 0 for the types whose values vary in size.
int32_t FixedDataSize(TDUDBaseFieldType type) {
  switch (type) {
    case bftShortInt:
    case bftByte: return 1;
    case bftSmallInt:
    case bftWord:
    case bftLogical: return 2;
    case bftInteger:
    case bftCardinal:
    case bftSingle:
    case bftDate:
    case bftTime: return 4;
    case bftLargeInt:
    case bftFloat:
    case bftDateTime:
    case bftCurrency: return 8;
    // EXTENDED takes kExtendedSize bytes; DATETIME's 8 bytes are a DATE int32 followed by a TIME
    // int32.
    case bftExtended: return kExtendedSize;
    default: return 0;
  }
}

// Every reader of a value relies on this: fixed-size types have exactly their size, strings at
// least their terminator.
void CheckDataSize(TDUDBaseFieldType type, int32_t size) {
  // For example, INTEGER with size 3 fails and STRING with size 1 passes (the terminator alone).
  // Variable-size types other than text accept any size of 0 or more, provided the type is known
  // and not above bftVarBytes, which relies on the enum order.
  bool valid;
  if (const int32_t fixed = FixedDataSize(type))
    valid = size == fixed;
  else if (type == bftChar || type == bftString)
    valid = size >= 1;
  else if (type == bftWideChar || type == bftWideString)
    valid = size >= 2;
  else
    valid = type != bftUnknown && type <= bftVarBytes && size >= 0;
  if (!valid) RaiseError(10495, size, BaseTypeName(type));
}

// Second byte of the stream header; 0 marks a value.
constexpr uint8_t kNullFlag = 255;

}  // namespace

// Starts NULL: null_ defaults to true and data_ to nullptr.
TDUDVariant::TDUDVariant(TDUDBaseFieldType type, int32_t size) : type_(type), declaredSize_(size) {}

// The source's bytes are duplicated even when it borrows them. null_ is copied after SetOwned
// because SetOwned leaves it alone, so a value marked NULL by SetNullKeepType stays NULL with its
// bytes.
TDUDVariant::TDUDVariant(const TDUDVariant& other) : type_(other.type_), declaredSize_(other.declaredSize_) {
  if (other.data_) SetOwned(other.type_, other.data_, other.dataSize_);
  null_ = other.null_;
}

// When the source borrows, this value now borrows the same buffer. The source keeps its type and
// declared size but becomes NULL with no data.
TDUDVariant::TDUDVariant(TDUDVariant&& other) noexcept
    : type_(other.type_),
      declaredSize_(other.declaredSize_),
      null_(other.null_),
      data_(other.data_),
      dataSize_(other.dataSize_),
      owned_(std::move(other.owned_)) {
  other.data_ = nullptr;
  other.dataSize_ = 0;
  other.null_ = true;
}

TDUDVariant& TDUDVariant::operator=(const TDUDVariant& other) {
  if (this != &other) Assign(other, true);
  return *this;
}

// Assigning owned_ frees this value's previous owned buffer; the source ends as in the move
// constructor.
TDUDVariant& TDUDVariant::operator=(TDUDVariant&& other) noexcept {
  if (this == &other) return *this;
  type_ = other.type_;
  declaredSize_ = other.declaredSize_;
  null_ = other.null_;
  data_ = other.data_;
  dataSize_ = other.dataSize_;
  owned_ = std::move(other.owned_);
  other.data_ = nullptr;
  other.dataSize_ = 0;
  other.null_ = true;
  return *this;
}

TDUDVariant::~TDUDVariant() = default;

void TDUDVariant::SetNull(TDUDBaseFieldType type) {
  owned_.reset();
  data_ = nullptr;
  dataSize_ = 0;
  type_ = type;
  null_ = true;
}

void TDUDVariant::CheckNotNull() const {
  if (IsNull()) RaiseError(30016);
}

// Without copy, or when the source has no data, data_ takes the source pointer, which may point
// into the source's owned_. The source must then outlive this value's use of it.
void TDUDVariant::Assign(const TDUDVariant& source, bool copy) {
  if (this == &source) return;
  if (copy && source.data_) {
    SetOwned(source.type_, source.data_, source.dataSize_);
  } else {
    owned_.reset();
    type_ = source.type_;
    data_ = source.data_;
    dataSize_ = source.dataSize_;
  }
  declaredSize_ = source.declaredSize_;
  null_ = source.null_;
}

// Does not touch null_; callers clear or copy it afterwards.
void TDUDVariant::SetOwned(TDUDBaseFieldType type, const void* bytes, int32_t size) {
  // At least one byte, so that an empty BLOB is a value and not NULL.
  auto buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(std::max(size, 1)));
  // For size 0, bytes are never read, so they may be nullptr; the 1-byte buffer still makes data_
  // non-null.
  if (size > 0) std::memcpy(buffer.get(), bytes, static_cast<size_t>(size));
  owned_ = std::move(buffer);
  data_ = owned_.get();
  dataSize_ = size;
  type_ = type;
}

void TDUDVariant::SetData(const void* bytes, int32_t size, bool copy, TDUDBaseFieldType type) {
  if (type == bftUnknown) type = type_;
  // A null pointer with a positive size is checked as size -1, which every type rejects, so it
  // raises 10495 instead of reading through null. With both this value's type and the argument
  // bftUnknown, the check always raises.
  CheckDataSize(type, bytes == nullptr && size > 0 ? -1 : size);
  if (copy) {
    SetOwned(type, bytes, size);
  } else {
    owned_.reset();
    data_ = static_cast<const uint8_t*>(bytes);
    dataSize_ = size;
    type_ = type;
  }
  // A borrowed null pointer with size 0 leaves data_ null, so IsNull stays true despite this.
  null_ = false;
}

bool TDUDVariant::GetData(std::span<uint8_t> buffer) const {
  // StringLength is -1 for non-text types, so only an empty string reaches 0: STRING bytes {0}
  // give false.
  if (IsNull() || StringLength() == 0) return false;
  if (buffer.size() < static_cast<size_t>(dataSize_)) RaiseError(20056);
  std::memcpy(buffer.data(), data_, static_cast<size_t>(dataSize_));
  return true;
}

void TDUDVariant::TakeConverted(TDUDVariant&& converted) {
  // The move assignment overwrites declaredSize_ with the converted value's, so it is saved and
  // restored.
  const int32_t size = declaredSize_;
  *this = std::move(converted);
  declaredSize_ = size;
}

// With type bftUnknown the value is taken as it is, type included. A non-text value of the same
// type skips conversion, while text always goes through ConvertValue so it is cut to
// declaredSize_.
void TDUDVariant::SetTyped(TDUDVariant&& value) {
  // A value of the same type needs no conversion, unless a text is to be cut to the declared size.
  if (type_ == bftUnknown || (value.type_ == type_ && !IsTextType(type_)))
    TakeConverted(std::move(value));
  else
    TakeConverted(ConvertValue(value, type_, declaredSize_));
}

void TDUDVariant::SetString(std::string_view utf8) {
  // Built as WIDESTRING when this value has a wide text type, else as STRING; SetTyped then
  // converts to the exact type.
  SetTyped(MakeText(IsWideTextType(type_) ? bftWideString : bftString, utf8, 0));
}
void TDUDVariant::SetAnsiString(std::string_view win1252) { SetTyped(MakeAnsiText(bftString, win1252, 0)); }
void TDUDVariant::SetWideString(std::u16string_view text) { SetTyped(MakeWideText(bftWideString, text, 0)); }
void TDUDVariant::SetShortInt(int8_t value) { SetTyped(MakeInteger(bftShortInt, value)); }
void TDUDVariant::SetSmallInt(int16_t value) { SetTyped(MakeInteger(bftSmallInt, value)); }
void TDUDVariant::SetInteger(int32_t value) { SetTyped(MakeInteger(bftInteger, value)); }
void TDUDVariant::SetLargeInt(int64_t value) { SetTyped(MakeInteger(bftLargeInt, value)); }
void TDUDVariant::SetByte(uint8_t value) { SetTyped(MakeInteger(bftByte, value)); }
void TDUDVariant::SetWord(uint16_t value) { SetTyped(MakeInteger(bftWord, value)); }
void TDUDVariant::SetCardinal(uint32_t value) { SetTyped(MakeInteger(bftCardinal, value)); }
void TDUDVariant::SetSingle(float value) { SetTyped(MakeFloat(bftSingle, value)); }
void TDUDVariant::SetFloat(double value) { SetTyped(MakeFloat(bftFloat, value)); }
void TDUDVariant::SetExtended(double value) { SetTyped(MakeFloat(bftExtended, value)); }
void TDUDVariant::SetDate(int32_t dayNumber) { SetTyped(MakeDate(dayNumber)); }
void TDUDVariant::SetTime(int32_t milliseconds) { SetTyped(MakeTime(milliseconds)); }
void TDUDVariant::SetDateTime(DateTimeStamp stamp) { SetTyped(MakeDateTime(stamp)); }
// For example, 0.5 becomes the stamp {693594, 43200000}, noon on day kDateDelta.
void TDUDVariant::SetPlatformDateTime(double dateTime) { SetTyped(MakeDateTime(DateTimeToStamp(dateTime))); }
void TDUDVariant::SetLogical(bool value) { SetTyped(MakeLogical(value)); }
void TDUDVariant::SetCurrency(double amount) { SetTyped(MakeFloat(bftCurrency, amount)); }

namespace {

// The value converted for a getter; raises 30016 for NULL.
TDUDVariant ForGetter(const TDUDVariant& value, TDUDBaseFieldType type) {
  // The NULL check comes first so that NULL raises 30016 rather than being converted; size 0 means
  // no cut.
  value.CheckNotNull();
  return ConvertValue(value, type, 0);
}

// Numbers of the getter's own type are read as they are, without a converted copy.
template <class T>
T IntegerGetter(const TDUDVariant& value, TDUDBaseFieldType type) {
  // A conversion that yields NULL reads as 0.
  if (value.DataType() == type && !value.IsNull()) return static_cast<T>(IntegerOf(value));
  TDUDVariant converted = ForGetter(value, type);
  return converted.IsNull() ? T{0} : static_cast<T>(IntegerOf(converted));
}

double FloatGetter(const TDUDVariant& value, TDUDBaseFieldType type) {
  if (value.DataType() == type && !value.IsNull()) return FloatOf(value);
  TDUDVariant converted = ForGetter(value, type);
  return converted.IsNull() ? 0.0 : FloatOf(converted);
}

}  // namespace

std::string TDUDVariant::AsString() const {
  CheckNotNull();
  // Narrow text goes straight to UTF-8; wide text and every other type are converted to WIDESTRING
  // first (AsWideString raises 30016 for NULL as well).
  if (IsTextType(type_) && !IsWideTextType(type_)) return os::Win1252ToUtf8(AnsiTextOf(*this));
  return os::Utf16ToUtf8(AsWideString());
}

std::string TDUDVariant::AsAnsiString() const {
  TDUDVariant converted = ForGetter(*this, bftString);
  return converted.IsNull() ? std::string() : std::string(AnsiTextOf(converted));
}

std::u16string TDUDVariant::AsWideString() const {
  TDUDVariant converted = ForGetter(*this, bftWideString);
  return converted.IsNull() ? std::u16string() : WideTextOf(converted);
}

int8_t TDUDVariant::AsShortInt() const { return IntegerGetter<int8_t>(*this, bftShortInt); }
int16_t TDUDVariant::AsSmallInt() const { return IntegerGetter<int16_t>(*this, bftSmallInt); }
int32_t TDUDVariant::AsInteger() const { return IntegerGetter<int32_t>(*this, bftInteger); }
int64_t TDUDVariant::AsLargeInt() const { return IntegerGetter<int64_t>(*this, bftLargeInt); }
uint8_t TDUDVariant::AsByte() const { return IntegerGetter<uint8_t>(*this, bftByte); }
uint16_t TDUDVariant::AsWord() const { return IntegerGetter<uint16_t>(*this, bftWord); }
uint32_t TDUDVariant::AsCardinal() const { return IntegerGetter<uint32_t>(*this, bftCardinal); }
float TDUDVariant::AsSingle() const { return static_cast<float>(FloatGetter(*this, bftSingle)); }
double TDUDVariant::AsFloat() const { return FloatGetter(*this, bftFloat); }
double TDUDVariant::AsExtended() const { return FloatGetter(*this, bftExtended); }
double TDUDVariant::AsCurrency() const { return FloatGetter(*this, bftCurrency); }
int32_t TDUDVariant::AsDate() const { return IntegerGetter<int32_t>(*this, bftDate); }
int32_t TDUDVariant::AsTime() const { return IntegerGetter<int32_t>(*this, bftTime); }
bool TDUDVariant::AsLogical() const { return IntegerGetter<int>(*this, bftLogical) != 0; }

DateTimeStamp TDUDVariant::AsDateTime() const {
  TDUDVariant converted = ForGetter(*this, bftDateTime);
  return converted.IsNull() ? DateTimeStamp{kEmptyDate, 0} : StampOf(converted);
}

double TDUDVariant::AsPlatformDateTime() const {
  DateTimeStamp stamp = AsDateTime();
  // For example, a TIME of 06:00 gives {kEmptyDate, 21600000}, which becomes {693594, 21600000},
  // and StampToDateTime yields 0.25.
  if (stamp.date == kEmptyDate) stamp.date = kDateDelta;  // a time alone: the platform's zero date
  return StampToDateTime(stamp);
}

void TDUDVariant::ConvertTo(TDUDBaseFieldType type, int32_t size) {
  // ConvertValue runs before *this changes, so a raise leaves the value as it was.
  TDUDVariant converted = ConvertValue(*this, type, size);
  *this = std::move(converted);
  declaredSize_ = size;
}

void TDUDVariant::ChangeType(TDUDBaseFieldType type, int32_t size) {
  try {
    ConvertTo(type, size);
  } catch (const EDUDException&) {
    SetNull(type);
    declaredSize_ = size;
  }
}

TDUDVariant TDUDVariant::ConvertedTo(TDUDBaseFieldType type, int32_t size) const {
  TDUDVariant converted = ConvertValue(*this, type, size);
  converted.declaredSize_ = size;
  return converted;
}

int32_t TDUDVariant::StringLength() const {
  if (IsNull() || !IsStringBaseType(type_)) return -1;
  if (IsWideStringBaseType(type_)) return static_cast<int32_t>(WideTextOf(*this).size());
  return static_cast<int32_t>(AnsiTextOf(*this).size());
}

void TDUDVariant::SaveToStream(ByteSink& stream) const {
  // The type byte comes from type_ narrowed to uint8_t. For example, an INTEGER value writes 2
  // header bytes, 4 size bytes {4,0,0,0} and its 4 data bytes, 10 in all. A NULL-flagged value
  // writes only the header, even if bytes are kept.
  const uint8_t header[2] = {type_, IsNull() ? kNullFlag : uint8_t{0}};
  stream.Write(header, sizeof header);
  if (IsNull()) return;
  uint8_t size[4];
  StoreLE(size, dataSize_);
  stream.Write(size, sizeof size);
  stream.Write(data_, static_cast<size_t>(dataSize_));
}

void TDUDVariant::LoadFromStream(ByteSource& stream) {
  // The value is reset first, so a raise anywhere below leaves it NULL of type 0 with declared
  // size 0.
  SetNull(bftUnknown);
  declaredSize_ = 0;
  uint8_t header[2];
  stream.Read(header, sizeof header);
  const uint8_t type = header[0], flag = header[1];
  // A NULL of type bftUnknown is accepted, but a value claiming bftUnknown is not.
  if (type > bftVarBytes || (flag != 0 && flag != kNullFlag) || (flag == 0 && type == bftUnknown))
    RaiseError(10497, type, flag);
  type_ = static_cast<TDUDBaseFieldType>(type);
  if (flag == kNullFlag) return;
  uint8_t sizeBytes[4];
  stream.Read(sizeBytes, sizeof sizeBytes);
  const int32_t size = LoadLE<int32_t>(sizeBytes);
  // This also rejects every negative size, so the size_t casts below never see one.
  CheckDataSize(type_, size);
  // Refuse a length the stream cannot hold before allocating for it.
  if (static_cast<size_t>(size) > stream.Remaining()) RaiseError(10498, stream.Position(), stream.Position() + stream.Remaining(), size, 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  stream.Read(bytes.data(), bytes.size());
  SetOwned(type_, bytes.data(), size);
  // null_ is cleared only after all reads succeed, so a failed read leaves the value NULL.
  null_ = false;
}

}  // namespace dud
