/*
 * Turns the values given to fields into the form each field type stores, and converts stored
 * values to and from text. ToStored checks and converts an incoming Variant: it cuts text and
 * bytes to Size, tests integer ranges, rejects NaN and infinity, and keeps dates within years 1 to
 * 9999. FormatText gives display or edit text and ParseText reads edit text back, both by field
 * type, and CreateFieldForType picks the class for a type. Values that do not fit go through
 * DatabaseError; unreadable text and out-of-range dates throw EConvertError.
 */
#include "platform/db/typed_fields.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/db/errors.h"
#include "platform/db/value_text.h"

namespace db {
namespace {

// Cuts UTF-8 text after `characters` characters (never inside a character's bytes).
std::string CutToCharacters(std::string text, int characters) {
  // A character takes at least one byte: text of no more bytes than that fits.
  if (characters <= 0 || text.size() <= static_cast<size_t>(characters)) return text;
  // count counts the bytes that start a character, meaning any byte not of the form 10xxxxxx, and
  // the cut falls just before start number characters+1. For example, "héllo" with 2 keeps "hé":
  // the starts at bytes 0 and 1 are counted, the second byte of é is passed over, and at byte 3
  // count equals 2.
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80 && count++ == characters) {
      text.resize(i);
      break;
    }
  }
  return text;
}

// A number a float or date field can hold: finite, and named for what it is when it is not.
double StorableNumber(double number, const TField& field) {
  const std::string name = "Field '" + field.DisplayLabel() + "'";
  // NaN is tested first because isfinite is false for it too, so it would otherwise get the
  // infinite message.
  if (std::isnan(number)) DatabaseError(name + " cannot hold a value that is not a number");
  if (!std::isfinite(number)) DatabaseError(name + " cannot hold an infinite value");
  return number;
}

bool IsText(const Variant& value) {
  return std::holds_alternative<std::string>(value) || std::holds_alternative<std::u16string>(value);
}

}  // namespace

Variant TStringField::ToStored(const Variant& value) const { return CutToCharacters(VarToString(value), Size()); }

int64_t TIntegerField::MinValue() const {
  switch (DataType()) {
    case ftSmallint: return std::numeric_limits<int16_t>::min();
    case ftWord: return 0;
    // ftInteger and ftAutoInc both take the int32 range.
    default: return std::numeric_limits<int32_t>::min();
  }
}

int64_t TIntegerField::MaxValue() const {
  switch (DataType()) {
    case ftSmallint: return std::numeric_limits<int16_t>::max();
    case ftWord: return std::numeric_limits<uint16_t>::max();
    default: return std::numeric_limits<int32_t>::max();
  }
}

Variant TIntegerField::ToStored(const Variant& value) const {
  const int64_t number = VarToInt64(value);
  // The range is tested on the 64-bit number before any narrowing, so 70000 in a smallint field
  // fails with the range -32768 to 32767.
  if (number < MinValue() || number > MaxValue()) {
    DatabaseError(std::to_string(number) + " is not a valid value for field '" + DisplayLabel() +
                  "'. The allowed range is " + std::to_string(MinValue()) + " to " + std::to_string(MaxValue()));
  }
  // The stored alternative follows the field type: a word field holds uint16_t and a smallint
  // field int16_t.
  switch (DataType()) {
    case ftSmallint: return static_cast<int16_t>(number);
    case ftWord: return static_cast<uint16_t>(number);
    default: return static_cast<int32_t>(number);
  }
}

Variant TIntegerField::ParseText(std::string_view text) const {
  if (auto number = ParseIntegerText(text)) return *number;
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

Variant TLargeintField::ToStored(const Variant& value) const { return VarToInt64(value); }

Variant TLargeintField::ParseText(std::string_view text) const {
  if (auto number = ParseIntegerText(text)) return *number;
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

Variant TFloatField::ToStored(const Variant& value) const {
  return StorableNumber(VarToDouble(value), *this);
}

std::string TFloatField::FormatText(const Variant& value, bool display) const {
  const double number = VarToDouble(value);
  // The money format is used only for display text; edit text is plain float text.
  return display && currency_ ? CurrencyText(number) : FloatText(number);
}

Variant TFloatField::ParseText(std::string_view text) const {
  if (auto number = ParseFloatText(text)) return *number;
  throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

Variant TCurrencyField::ToStored(const Variant& value) const {
  // Reuses the float checks, then stores the Currency alternative instead of a bare double.
  return db::Currency{std::get<double>(TFloatField::ToStored(value))};
}

Variant TBooleanField::ToStored(const Variant& value) const { return VarToBool(value); }

std::string TBooleanField::FormatText(const Variant& value, bool) const { return VarToBool(value) ? "True" : "False"; }

Variant TDateTimeField::ToStored(const Variant& value) const {
  double number = 0;
  // Text goes through this field's own ParseText, so a date field takes date text and a time field
  // takes time text.
  if (IsText(value)) {
    number = std::get<DateTime>(ParseText(VarToString(value))).value;
  } else {
    number = VarToDouble(value);
  }
  // Called only for its errors on NaN and infinity; the result is not needed.
  StorableNumber(number, *this);
  // The calendar runs from 0001-01-01 to 9999-12-31. The bound is tested before decoding (a day
  // number far outside has no year that an int holds), and again after, for a value that rounds
  // into the day after the last.
  static const double kDayAfterLast = *EncodeDate(9999, 12, 31) + 1;
  static const double kFirstDay = *EncodeDate(1, 1, 1);
  const auto outOfRange = [&] {
    throw EConvertError("Value of field '" + DisplayLabel() +
                        "' is out of the date range 0001-01-01 to 9999-12-31");
  };
  if (number < kFirstDay || number >= kDayAfterLast) outOfRange();
  // A value that rounds to the next whole day belongs to that day.
  const CivilDateTime t = DecodeDateTime(number);
  // Encoding can fail even after decoding succeeds, when a value just below the day after
  // 9999-12-31 rounds into that day.
  const std::optional<double> day = EncodeDate(t.year, t.month, t.day);
  if (!day) outOfRange();
  const double date = *day;
  // Date and time are rebuilt from the decoded parts, so the stored number is the rounded one. A
  // date field keeps only the day and a time field only the time.
  const double time = *EncodeTime(t.hour, t.minute, t.second, t.millisecond);
  switch (DataType()) {
    case ftDate: return DateTime{date};
    case ftTime: return DateTime{time};
    default: return DateTime{date + time};
  }
}

std::string TDateTimeField::FormatText(const Variant& value, bool) const {
  const double number = VarToDouble(value);
  // display is ignored: date, time and date-time fields each have a single text form.
  switch (DataType()) {
    case ftDate: return DateText(number);
    case ftTime: return TimeText(number);
    default: return DateTimeText(number);
  }
}

Variant TDateTimeField::ParseText(std::string_view text) const {
  std::optional<double> parsed;
  switch (DataType()) {
    case ftDate: parsed = ParseDateText(text); break;
    case ftTime: parsed = ParseTimeText(text); break;
    default: parsed = ParseDateTimeText(text); break;
  }
  if (!parsed) throw EConvertError("'" + std::string(text) + "' is not a valid date or time");
  return DateTime{*parsed};
}

Variant TBinaryField::ToStored(const Variant& value) const {
  Bytes bytes = VarToBytes(value);
  // A Size of zero or less means no limit; shorter input is kept as it is, not padded.
  if (Size() > 0 && bytes.size() > static_cast<size_t>(Size())) bytes.resize(Size());
  return bytes;
}

Variant TBlobField::ToStored(const Variant& value) const { return VarToBytes(value); }

std::string TBlobField::FormatText(const Variant& value, bool display) const {
  // Display text is a placeholder, while edit text carries the raw bytes as a string.
  if (display) return "(BLOB)";
  const Bytes bytes = VarToBytes(value);
  return std::string(bytes.begin(), bytes.end());
}

Variant TMemoField::ToStored(const Variant& value) const { return VarToString(value); }

std::string TMemoField::FormatText(const Variant& value, bool display) const {
  return display ? "(MEMO)" : VarToString(value);
}

// Several types share one class, which keeps the exact type it is given. size reaches only string
// and binary fields, and unlisted types give nullptr.
std::unique_ptr<TField> CreateFieldForType(TFieldType dataType, int size) {
  switch (dataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
      return std::make_unique<TStringField>(size, dataType);
    case ftSmallint:
      return std::make_unique<TSmallintField>();
    case ftInteger:
      return std::make_unique<TIntegerField>();
    case ftWord:
      return std::make_unique<TWordField>();
    case ftAutoInc:
      return std::make_unique<TAutoIncField>();
    case ftLargeint:
      return std::make_unique<TLargeintField>();
    case ftFloat:
    case ftBCD:
    case ftFMTBcd:
      return std::make_unique<TFloatField>(dataType);
    case ftCurrency:
      return std::make_unique<TCurrencyField>();
    case ftBoolean:
      return std::make_unique<TBooleanField>();
    case ftDate:
      return std::make_unique<TDateField>();
    case ftTime:
      return std::make_unique<TTimeField>();
    case ftDateTime:
    case ftTimeStamp:
      return std::make_unique<TDateTimeField>(dataType);
    case ftBytes:
    case ftVarBytes:
      return std::make_unique<TBinaryField>(size, dataType);
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftOraBlob:
      return std::make_unique<TBlobField>(dataType);
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
      return std::make_unique<TMemoField>(dataType);
    default:
      return nullptr;
  }
}

}  // namespace db
