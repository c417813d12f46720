#include "engine/dataset/field_values.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/core/value_encoding.h"
#include "engine/storage/records/record_buffer.h"
#include "platform/os/code_page.h"

namespace dud {

namespace {

db::Variant FromStamp(DateTimeStamp stamp) { return db::DateTime{StampToDateTime(stamp)}; }

// Windows-1252 and UTF-8 agree on 7-bit text, which is most stored text: only text with other
// bytes goes through the code-page conversion.
bool IsSevenBit(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string TextFromRecord(std::string_view win1252) {
  return IsSevenBit(win1252) ? std::string(win1252) : os::Win1252ToUtf8(win1252);
}

std::string TextForRecord(std::string utf8) {
  return IsSevenBit(utf8) ? utf8 : os::Utf8ToWin1252(utf8);
}

// Room for a value of any type other than text, bytes and BLOBs in the form GetFieldData and
// SetFieldData exchange (at most 8 bytes: some types widen to 16 or 64 bits or to a double; the
// rest copy their memory size, at most 10 bytes).
using ScalarData = uint8_t[16];

}  // namespace

db::Variant ReadFieldValue(const TDUDFieldDefs& fields, int fieldIndex, const uint8_t* record) {
  if (!GetFieldData(fieldIndex, fields, nullptr, record)) return db::Null{};
  const TDUDFieldDef& field = fields.Item(fieldIndex);
  // Text and bytes are read in place (their slot holds the value as it is); the other types take
  // GetFieldData's conversions.
  const uint8_t* slot = record + field.MemoryOffset;
  const auto slotSize = static_cast<size_t>(field.MemoryDataSize());
  switch (field.BaseType()) {
    case bftChar:
    case bftString: {
      const auto* text = reinterpret_cast<const char*>(slot);
      return TextFromRecord(std::string_view(text, strnlen(text, slotSize)));
    }
    case bftWideChar:
    case bftWideString: {
      std::u16string text;
      for (size_t i = 0; i + 1 < slotSize; i += 2) {
        const char16_t c = LoadLE<char16_t>(slot + i);
        if (c == 0) break;
        text.push_back(c);
      }
      return os::Utf16ToUtf8(text);
    }
    case bftBytes:
    case bftVarBytes:
      return db::Bytes(slot, slot + slotSize);
    case bftUnknown:
    case bftBlob:
    case bftMemo:
    case bftWideMemo:
      return db::Null{};
    default:
      break;
  }
  ScalarData data = {};
  GetFieldData(fieldIndex, fields, data, record);
  const uint8_t* p = data;
  switch (field.BaseType()) {
    case bftShortInt:
    case bftSmallInt:
      return LoadLE<int16_t>(p);
    case bftByte:
      return static_cast<uint16_t>(p[0]);
    case bftWord:
      return LoadLE<uint16_t>(p);
    case bftInteger:
      return LoadLE<int32_t>(p);
    case bftLargeInt:
    case bftCardinal:
      return LoadLE<int64_t>(p);
    case bftSingle:
    case bftFloat:
    case bftExtended:
      return LoadLE<double>(p);
    case bftCurrency:
      return db::Currency{LoadLE<double>(p)};
    case bftLogical:
      return LoadLE<uint16_t>(p) != 0;
    case bftDate:
      return FromStamp({LoadLE<int32_t>(p), 0});
    case bftTime:
      return FromStamp({kDateDelta, LoadLE<int32_t>(p)});
    case bftDateTime:
      return FromStamp({LoadLE<int32_t>(p), LoadLE<int32_t>(p + 4)});
    default:
      return db::Null{};
  }
}

void WriteFieldValue(const TDUDFieldDefs& fields, int fieldIndex, const db::Variant& value, uint8_t* record) {
  if (db::VarIsNull(value)) {
    SetFieldData(fieldIndex, fields, nullptr, record);
    return;
  }
  if (fieldIndex < 0 || fieldIndex >= fields.Count()) RaiseError(10006, fieldIndex, fields.Count());
  const TDUDFieldDef& field = fields.Item(fieldIndex);
  // Text and bytes go to SetFieldData from their own (terminated, or slot-sized) storage, the other
  // types from a scalar in GetFieldData's form.
  switch (field.BaseType()) {
    case bftChar:
    case bftString: {
      const size_t size = static_cast<size_t>(field.Size());
      // 7-bit text that fits is written straight from the value.
      const auto* utf8 = std::get_if<std::string>(&value);
      if (utf8 != nullptr && utf8->size() <= size && IsSevenBit(*utf8)) {
        SetFieldData(fieldIndex, fields, utf8->c_str(), record);
        return;
      }
      std::string text = TextForRecord(db::VarToString(value));
      if (text.size() > size) text.resize(size);
      SetFieldData(fieldIndex, fields, text.c_str(), record);
      return;
    }
    case bftWideChar:
    case bftWideString: {
      std::u16string text = os::Utf8ToUtf16(db::VarToString(value));
      if (text.size() > static_cast<size_t>(field.Size())) text.resize(static_cast<size_t>(field.Size()));
      for (char16_t& c : text) StoreLE<char16_t>(&c, c);
      SetFieldData(fieldIndex, fields, text.c_str(), record);
      return;
    }
    case bftBytes:
    case bftVarBytes: {
      db::Bytes bytes = db::VarToBytes(value);
      bytes.resize(static_cast<size_t>(field.MemoryDataSize()));
      SetFieldData(fieldIndex, fields, bytes.data(), record);
      return;
    }
    default:
      break;
  }
  ScalarData data = {};
  uint8_t* p = data;
  // Dates are split with the shared conversion: whole milliseconds, and a time that rounds up to
  // midnight carries into the next day.
  auto stamp = [&] {
    const auto* dateTime = std::get_if<db::DateTime>(&value);
    return DateTimeToStamp(dateTime != nullptr ? dateTime->value : db::VarToDouble(value));
  };
  switch (field.BaseType()) {
    case bftShortInt:
    case bftSmallInt:
      StoreLE<int16_t>(p, static_cast<int16_t>(db::VarToInt64(value)));
      break;
    case bftByte:
      p[0] = static_cast<uint8_t>(db::VarToInt64(value));
      break;
    case bftWord:
      StoreLE<uint16_t>(p, static_cast<uint16_t>(db::VarToInt64(value)));
      break;
    case bftInteger:
      StoreLE<int32_t>(p, static_cast<int32_t>(db::VarToInt64(value)));
      break;
    case bftLargeInt:
    case bftCardinal:
      StoreLE<int64_t>(p, db::VarToInt64(value));
      break;
    case bftSingle:
    case bftFloat:
    case bftExtended:
    case bftCurrency:
      StoreLE<double>(p, db::VarToDouble(value));
      break;
    case bftLogical:
      StoreLE<uint16_t>(p, db::VarToBool(value) ? 1 : 0);
      break;
    case bftDate:
      StoreLE<int32_t>(p, stamp().date);
      break;
    case bftTime:
      StoreLE<int32_t>(p, stamp().time);
      break;
    case bftDateTime: {
      const DateTimeStamp s = stamp();
      StoreLE<int32_t>(p, s.date);
      StoreLE<int32_t>(p + 4, s.time);
      break;
    }
    default:
      return;
  }
  SetFieldData(fieldIndex, fields, p, record);
}

}  // namespace dud
