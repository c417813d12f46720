#include "engine/dataset/field_values.h"

#include <cstring>
#include <vector>

#include "engine/storage/record_buffer.h"
#include "engine/storage/value_encoding.h"
#include "platform/os/code_page.h"

namespace dud {

namespace {

db::Variant FromStamp(DateTimeStamp stamp) { return db::DateTime{StampToDateTime(stamp)}; }

}  // namespace

db::Variant ReadFieldValue(const TDUDFieldDefs& fields, int fieldIndex, const uint8_t* record) {
  if (!GetFieldData(fieldIndex, fields, nullptr, record)) return db::Null{};
  const TDUDFieldDef& field = fields.Item(fieldIndex);
  // GetFieldData widens some types (to 16 bits, 64 bits or a double), so room for 8 bytes.
  std::vector<uint8_t> data(static_cast<size_t>(std::max(field.MemoryDataSize(), 8)) + 2, 0);
  GetFieldData(fieldIndex, fields, data.data(), record);
  const uint8_t* p = data.data();
  switch (field.BaseType()) {
    case bftChar:
    case bftString:
      return os::Win1252ToUtf8(reinterpret_cast<const char*>(p));
    case bftWideChar:
    case bftWideString: {
      std::u16string text;
      for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = LoadLE<char16_t>(p + i);
        if (c == 0) break;
        text.push_back(c);
      }
      return os::Utf16ToUtf8(text);
    }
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
    case bftBytes:
    case bftVarBytes:
      return db::Bytes(p, p + field.MemoryDataSize());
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
  std::vector<uint8_t> data(static_cast<size_t>(std::max(field.MemoryDataSize(), 8)) + 2, 0);
  uint8_t* p = data.data();
  // Dates are split with the shared conversion: whole milliseconds, and a time that rounds up to
  // midnight carries into the next day.
  auto stamp = [&] {
    const auto* dateTime = std::get_if<db::DateTime>(&value);
    return DateTimeToStamp(dateTime != nullptr ? dateTime->value : db::VarToDouble(value));
  };
  switch (field.BaseType()) {
    case bftChar:
    case bftString: {
      const std::string text = os::Utf8ToWin1252(db::VarToString(value));
      std::memcpy(p, text.data(), std::min<size_t>(text.size(), static_cast<size_t>(field.Size())));
      break;
    }
    case bftWideChar:
    case bftWideString: {
      const std::u16string text = os::Utf8ToUtf16(db::VarToString(value));
      const size_t count = std::min<size_t>(text.size(), static_cast<size_t>(field.Size()));
      for (size_t i = 0; i < count; ++i) StoreLE<char16_t>(p + 2 * i, text[i]);
      break;
    }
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
    case bftBytes:
    case bftVarBytes: {
      const db::Bytes bytes = db::VarToBytes(value);
      std::memcpy(p, bytes.data(), std::min<size_t>(bytes.size(), static_cast<size_t>(field.MemoryDataSize())));
      break;
    }
    default:
      return;
  }
  SetFieldData(fieldIndex, fields, p, record);
}

}  // namespace dud
