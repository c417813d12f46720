/*
 * Reads and builds the raw little-endian payloads of TDUDVariant values. The ...Of readers decode
 * Data() according to DataType. The Make... builders encode a C++ value into a new variant through
 * SetData, and they first check integer and float ranges, raising an error when a value does not
 * fit the target type. Text is held as Win1252 bytes or UTF-16 units, converted from and to UTF-8
 * at the boundary, and cut at the first zero character on both read and write. Dates and times are
 * stored as 32-bit day numbers and 32-bit millisecond counts within the day.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/errors.h"
#include "engine/core/variant_internals.h"
#include "platform/os/code_page.h"

namespace dud::variant_internals {

// Both range tests depend on the order of the enumerators, so a type added inside either range
// would count as integer or float.
bool IsIntegerType(TDUDBaseFieldType type) { return type >= bftShortInt && type <= bftCardinal; }
bool IsFloatType(TDUDBaseFieldType type) { return type >= bftSingle && type <= bftExtended; }
bool IsTextType(TDUDBaseFieldType type) { return IsStringBaseType(type) || type == bftMemo || type == bftWideMemo; }
bool IsWideTextType(TDUDBaseFieldType type) { return IsWideStringBaseType(type) || type == bftWideMemo; }

// Widens each listed integer payload to int64 without loss. DATE and TIME share INTEGER's 32-bit
// layout. LOGICAL collapses any non-zero value to 1, so a stored 5 and a stored -1 read alike.
// Types not listed give 0.
int64_t IntegerOf(const TDUDVariant& value) {
  const uint8_t* p = value.Data();
  switch (value.DataType()) {
    case bftShortInt: return LoadLE<int8_t>(p);
    case bftSmallInt: return LoadLE<int16_t>(p);
    case bftInteger:
    case bftDate:
    case bftTime: return LoadLE<int32_t>(p);
    case bftLargeInt: return LoadLE<int64_t>(p);
    case bftByte: return LoadLE<uint8_t>(p);
    case bftWord: return LoadLE<uint16_t>(p);
    case bftCardinal: return LoadLE<uint32_t>(p);
    case bftLogical: return LoadLE<int16_t>(p) != 0 ? 1 : 0;
    default: return 0;
  }
}

// CURRENCY is stored as a double, like FLOAT. EXTENDED bytes go through ExtendedToDouble, and
// types not listed give 0.
double FloatOf(const TDUDVariant& value) {
  const uint8_t* p = value.Data();
  switch (value.DataType()) {
    case bftSingle: return LoadLE<float>(p);
    case bftFloat:
    case bftCurrency: return LoadLE<double>(p);
    case bftExtended: return ExtendedToDouble(p);
    default: return 0;
  }
}

// The date is in the first four bytes and the time of day in the next four, which is the layout
// MakeDateTime writes.
DateTimeStamp StampOf(const TDUDVariant& value) {
  return {LoadLE<int32_t>(value.Data()), LoadLE<int32_t>(value.Data() + 4)};
}

// The view ends at the first zero byte or at DataSize, whichever comes first, so a terminated
// STRING and a bare MEMO read the same way.
std::string_view AnsiTextOf(const TDUDVariant& value) {
  const auto* chars = reinterpret_cast<const char*>(value.Data());
  const size_t size = static_cast<size_t>(value.DataSize());
  return std::string_view(chars, std::find(chars, chars + size, '\0') - chars);
}

// Copies DataSize / 2 UTF-16 units, dropping an odd trailing byte, then cuts at the first zero
// unit.
std::u16string WideTextOf(const TDUDVariant& value) {
  std::u16string text(static_cast<size_t>(value.DataSize()) / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), value.Data(), text.size() * 2);
  text.resize(std::find(text.begin(), text.end(), u'\0') - text.begin());
  return text;
}

// Wide types are decoded as UTF-16; every other type is read as Win1252 bytes.
std::string Utf8TextOf(const TDUDVariant& value) {
  return IsWideTextType(value.DataType()) ? os::Utf16ToUtf8(WideTextOf(value)) : os::Win1252ToUtf8(AnsiTextOf(value));
}

// LARGEINT and every type not listed always fit, since v is already an int64.
bool IntegerFits(TDUDBaseFieldType type, int64_t v) {
  switch (type) {
    case bftShortInt: return v >= INT8_MIN && v <= INT8_MAX;
    case bftSmallInt: return v >= INT16_MIN && v <= INT16_MAX;
    case bftInteger: return v >= INT32_MIN && v <= INT32_MAX;
    case bftByte: return v >= 0 && v <= UINT8_MAX;
    case bftWord: return v >= 0 && v <= UINT16_MAX;
    case bftCardinal: return v >= 0 && v <= UINT32_MAX;
    default: return true;
  }
}

namespace {

template <class T>
TDUDVariant MakeRaw(TDUDBaseFieldType type, T raw) {
  TDUDVariant value(type);
  value.SetData(&raw, sizeof raw, true, type);
  return value;
}

}  // namespace

// rangeType sets the bound, and reportedType only names the type in the error, so a caller can
// check against one width while reporting another.
void CheckIntegerRange(int64_t value, TDUDBaseFieldType rangeType, TDUDBaseFieldType reportedType) {
  if (!IntegerFits(rangeType, value)) RaiseError(30907, std::to_string(value), BaseTypeName(reportedType));
}

// The range is checked first, so the narrowing casts below cannot wrap. Any type not listed,
// LARGEINT included, is stored as an 8-byte LARGEINT.
TDUDVariant MakeInteger(TDUDBaseFieldType type, int64_t v) {
  CheckIntegerRange(v, type, type);
  switch (type) {
    case bftShortInt: return MakeRaw(type, static_cast<int8_t>(v));
    case bftSmallInt: return MakeRaw(type, static_cast<int16_t>(v));
    case bftInteger: return MakeRaw(type, static_cast<int32_t>(v));
    case bftByte: return MakeRaw(type, static_cast<uint8_t>(v));
    case bftWord: return MakeRaw(type, static_cast<uint16_t>(v));
    case bftCardinal: return MakeRaw(type, static_cast<uint32_t>(v));
    default: return MakeRaw(bftLargeInt, v);
  }
}

namespace {

[[noreturn]] void RaiseOutOfRange(double v, TDUDBaseFieldType target) {
  char text[32];
  // to_chars without a format writes the shortest text that reads back as v.
  auto end = std::to_chars(text, text + sizeof text, v).ptr;
  RaiseError(30908, std::string(text, end), BaseTypeName(target));
}

}  // namespace

int64_t TruncateToInteger(double v, TDUDBaseFieldType target) {
  // 2^63 is the first double above the int64 range; the lowest int64 is exactly -2^63.
  constexpr double kLimit = 9223372036854775808.0;
  const double whole = std::trunc(v);
  // std::trunc goes toward zero, so -2.9 becomes -2. The negated test also rejects NaN, for which
  // both comparisons are false, and values such as 1e20 that lie at or beyond 2^63.
  if (!(whole >= -kLimit && whole < kLimit)) RaiseOutOfRange(v, target);
  return static_cast<int64_t>(whole);
}

TDUDVariant MakeFloat(TDUDBaseFieldType type, double v) {
  switch (type) {
    case bftSingle:
      // Only finite values beyond float's largest magnitude raise; infinities and NaN pass through
      // the cast.
      if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) RaiseOutOfRange(v, type);
      return MakeRaw(type, static_cast<float>(v));
    case bftExtended: {
      uint8_t bytes[kExtendedSize];
      DoubleToExtended(v, bytes);
      TDUDVariant value(type);
      value.SetData(bytes, kExtendedSize, true, type);
      return value;
    }
    default: return MakeRaw(type, v);
  }
}

TDUDVariant MakeAnsiText(TDUDBaseFieldType type, std::string_view text, int32_t maxChars) {
  // A maxChars of zero or less means no limit. The limit counts Win1252 bytes and is applied
  // before the text is cut at an embedded zero.
  if (maxChars > 0 && text.size() > static_cast<size_t>(maxChars)) text = text.substr(0, static_cast<size_t>(maxChars));
  text = text.substr(0, text.find('\0'));
  TDUDVariant value(type);
  // Empty text returns the value as constructed, with no data set.
  if (text.empty()) return value;
  // MEMO holds the bare characters; CHAR and STRING end with a zero byte.
  std::string bytes(text);
  if (type != bftMemo) bytes.push_back('\0');
  // For example, "ab" as STRING is stored as three bytes including the terminator, but as MEMO it
  // is stored as two.
  value.SetData(bytes.data(), static_cast<int32_t>(bytes.size()), true, type);
  return value;
}

// Follows the same rules as MakeAnsiText but counts UTF-16 units. The stored size is twice the
// unit count, and it includes the terminator except for WIDEMEMO.
TDUDVariant MakeWideText(TDUDBaseFieldType type, std::u16string_view text, int32_t maxChars) {
  if (maxChars > 0 && text.size() > static_cast<size_t>(maxChars)) text = text.substr(0, static_cast<size_t>(maxChars));
  text = text.substr(0, text.find(u'\0'));
  TDUDVariant value(type);
  if (text.empty()) return value;
  std::u16string units(text);
  if (type != bftWideMemo) units.push_back(u'\0');
  value.SetData(units.data(), static_cast<int32_t>(units.size() * 2), true, type);
  return value;
}

// The text is converted to the target encoding before maxChars applies, so the limit counts UTF-16
// units or Win1252 bytes, not UTF-8 bytes.
TDUDVariant MakeText(TDUDBaseFieldType type, std::string_view utf8, int32_t maxChars) {
  return IsWideTextType(type) ? MakeWideText(type, os::Utf8ToUtf16(utf8), maxChars)
                              : MakeAnsiText(type, os::Utf8ToWin1252(utf8), maxChars);
}

TDUDVariant MakeDate(int32_t dayNumber) { return MakeRaw(bftDate, dayNumber); }

// C++ % keeps the sign of ms, so a negative remainder is moved up by one day. For example, -1000
// stays -1000 after %, then becomes one day's milliseconds minus 1000, the last second of the day.
// Whole days are dropped, not carried.
TDUDVariant MakeTime(int64_t ms) {
  int64_t inDay = ms % kMillisecondsPerDay;
  if (inDay < 0) inDay += kMillisecondsPerDay;
  return MakeRaw(bftTime, static_cast<int32_t>(inDay));
}

TDUDVariant MakeDateTime(DateTimeStamp stamp) {
  uint8_t bytes[8];
  StoreLE(bytes, stamp.date);
  StoreLE(bytes + 4, stamp.time);
  TDUDVariant value(bftDateTime);
  value.SetData(bytes, sizeof bytes, true, bftDateTime);
  return value;
}

// TRUE is stored as -1, but IntegerOf reads any non-zero value as 1.
TDUDVariant MakeLogical(bool v) { return MakeRaw(bftLogical, static_cast<int16_t>(v ? -1 : 0)); }

}  // namespace dud::variant_internals
