#include "engine/dataset/field_values.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/storage/records/record_buffer.h"

namespace dud {
namespace {

struct RoundTrip {
  const char* what;
  TDUDAdvancedFieldType type;
  int32_t size;
  db::Variant written;
  db::Variant read;
};

// Each value is written into a record of one field of the type and read back: text is
// Windows-1252 in the record (7-bit text as it is, other characters converted) and cut to the
// field's size in characters, bytes are padded or cut to the field, the narrow and wide numeric
// types keep their values.
TEST(FieldValues, WrittenValuesReadBackInTheFieldsForm) {
  const std::string e = "\xC3\xA9";         // é, one byte in the record
  const std::string euro = "\xE2\x82\xAC";  // €, one byte in the record (0x80)
  const std::vector<RoundTrip> cases = {
      {"7-bit text", aftString, 8, std::string("Koffie"), std::string("Koffie")},
      {"7-bit text cut", aftString, 4, std::string("Cappuccino"), std::string("Capp")},
      {"other characters", aftString, 8, "Caf" + e + " " + euro, "Caf" + e + " " + euro},
      {"other characters cut by characters", aftString, 3, e + e + e + e, e + e + e},
      {"empty text is NULL", aftString, 8, std::string(), db::Null{}},
      {"wide text cut", aftWideString, 3, "h" + e + "llo", "h" + e + "l"},
      {"wide text", aftWideString, 6, euro + "5", euro + "5"},
      {"bytes padded", aftBytes, 4, db::Bytes{1, 2}, db::Bytes{1, 2, 0, 0}},
      {"bytes cut", aftBytes, 3, db::Bytes{1, 2, 3, 4, 5}, db::Bytes{1, 2, 3}},
      {"shortint", aftShortInt, 0, int32_t{-100}, int16_t{-100}},
      {"word", aftWord, 0, int32_t{65535}, uint16_t{65535}},
      {"cardinal", aftCardinal, 0, int64_t{4000000000}, int64_t{4000000000}},
      {"largeint", aftLargeInt, 0, int64_t{-5000000000}, int64_t{-5000000000}},
      {"single", aftSingle, 0, 2.5, 2.5},
      {"extended", aftExtended, 0, -0.125, -0.125},
      {"currency", aftCurrency, 0, db::Currency{12.75}, db::Currency{12.75}},
      {"logical", aftLogical, 0, true, true},
      {"date drops the time", aftDate, 0, db::DateTime{45000.75}, db::DateTime{45000.0}},
      {"NULL", aftInteger, 0, db::Null{}, db::Null{}},
  };
  for (const RoundTrip& c : cases) {
    TDUDFieldDefs fields;
    fields.Add(std::make_unique<TDUDFieldDef>("F", c.type, c.size));
    fields.ComputeLayout();
    std::vector<uint8_t> record(static_cast<size_t>(fields.MemoryRecordSize()), 0xAB);
    InitNewRecord(fields, record.data());
    WriteFieldValue(fields, 0, c.written, record.data());
    EXPECT_EQ(ReadFieldValue(fields, 0, record.data()), c.read) << c.what;
  }
}

}  // namespace
}  // namespace dud
