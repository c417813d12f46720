/*
 * Round-trip and damage tests for the definition streams. Each sample list of fields, indexes or
 * constraints is saved to a memory sink, loaded back from a memory source, and saved again; the
 * second image must match the first byte for byte. Per-member checks then catch values that would
 * pass the byte comparison only because both the saver and the loader drop them. The last test
 * cuts and alters saved streams and expects each load to raise EDUDException, with a specific
 * native error code for each kind of bad value.
 */
#include "engine/core/definition_stream.h"

#include <gtest/gtest.h>

#include <functional>

namespace dud {
namespace {

// Runs one of the Save* functions into a fresh MemoryByteSink and returns the bytes, so a saved
// image can be compared with a vector or fed to a MemoryByteSource; Defs is deduced from both
// arguments, so the function pointer and the list must agree on it.
template <class Defs>
std::vector<uint8_t> Saved(void (*save)(ByteSink&, const Defs&), const Defs& defs) {
  MemoryByteSink sink;
  save(sink, defs);
  return sink.Bytes();
}

// Builds one field for each declared type code from 1 to 36, named "Veld" plus the code. String
// and byte types get size 30 and the others 0, and each ObjectID is 100 plus the code, so Veld33
// has ID 133.
TDUDFieldDefs SampleFields() {
  TDUDFieldDefs fields;
  for (int t = 1; t <= 36; ++t) {
    auto type = static_cast<TDUDAdvancedFieldType>(t);
    auto& f = fields.Add(std::make_unique<TDUDFieldDef>(
        "Veld" + std::to_string(t), type, IsStringAdvancedType(type) || IsBytesAdvancedType(type) ? 30 : 0));
    f.ObjectID = 100 + t;
  }
  // Veld33 carries aftMemo (code 33), so the BLOB settings land on a memo field; likewise Veld12
  // is aftAutoinc, Veld2 aftString and Veld24 aftCurrency, putting each setting on a field of the
  // matching kind.
  TDUDFieldDef& memo = *fields.FindByName("Veld33");
  memo.BlobCompressionAlgorithm = 1;
  memo.BlobCompressionMode = 6;
  memo.BlobBlockSize = 4096;
  TDUDFieldDef& autoinc = *fields.FindByName("Veld12");
  autoinc.AutoincIncrement = 5;
  autoinc.AutoincInitialValue = 100;
  autoinc.AutoincMinValue = -7;
  autoinc.AutoincMaxValue = 1000;
  autoinc.AutoincCycled = true;
  // "café" here and "Prijs€" below put non-ASCII text into a default value and a name, which the
  // round trip must keep intact.
  fields.FindByName("Veld2")->DefaultValue.SetString("café");
  fields.FindByName("Veld24")->DefaultValue.SetCurrency(2.5);
  // Item(0) is Veld1 (aftChar); its new name takes 6 bytes in the stream, and the offsets in
  // DamagedStreamsRaise count on that length.
  fields.Item(0).Name = "Prijs€";  // stored as one Windows-1252 character
  // Layout is computed only after every field has been added and renamed, so the DiskOffset values
  // compared in the round trip belong to the final list.
  fields.ComputeLayout();
  return fields;
}

TEST(DefinitionStream, FieldListsRoundTrip) {
  const TDUDFieldDefs fields = SampleFields();
  const std::vector<uint8_t> bytes = Saved(SaveFieldDefs, fields);
  MemoryByteSource source(bytes);
  const TDUDFieldDefs loaded = LoadFieldDefs(source);
  // A Remaining() of 0 shows the loader read exactly the bytes the saver wrote.
  EXPECT_EQ(source.Remaining(), 0u);
  // Saving the loaded list again must give the same bytes, which covers every stored member,
  // including those the loop below does not compare.
  EXPECT_EQ(Saved(SaveFieldDefs, loaded), bytes);
  ASSERT_EQ(loaded.Count(), fields.Count());
  for (int i = 0; i < fields.Count(); ++i) {
    const TDUDFieldDef &a = fields.Item(i), &b = loaded.Item(i);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.ObjectID, b.ObjectID);
    EXPECT_EQ(a.AdvancedType(), b.AdvancedType());
    EXPECT_EQ(a.MemoryDataSize(), b.MemoryDataSize());
    EXPECT_EQ(a.DiskOffset, b.DiskOffset);
    EXPECT_EQ(a.BlobBlockSize, b.BlobBlockSize);
    EXPECT_EQ(a.AutoincMinValue, b.AutoincMinValue);
    EXPECT_EQ(a.AutoincCycled, b.AutoincCycled);
    EXPECT_EQ(a.DefaultValue.IsNull(), b.DefaultValue.IsNull());
  }
  EXPECT_EQ(loaded.FindByName("Veld2")->DefaultValue.AsString(), "café");
  EXPECT_EQ(loaded.FindByName("Veld24")->DefaultValue.AsCurrency(), 2.5);

  // The layout of one plain field: count, name, id, types, size, the four 64-bit values, cycled,
  // and a NULL default (its type, then 255).
  TDUDFieldDefs one;
  // A single aftInteger field named "N" with ObjectID 3 and every other setting left as
  // constructed.
  one.Add(std::make_unique<TDUDFieldDef>("N", aftInteger)).ObjectID = 3;
  // Count 1 as four little-endian bytes, name length 1 and 'N', ID 3 as four bytes, the two type
  // bytes (both 7, since aftInteger and bftInteger share code 7), and size 0 as four bytes.
  std::vector<uint8_t> expected = {1, 0, 0, 0, 1, 'N', 3, 0, 0, 0, 7, 7, 0, 0, 0, 0};
  // Each 64-bit value is appended little-endian, byte b holding bits 8*b to 8*b+7: 1 becomes 01
  // and seven zeros, INT64_MAX becomes seven FF bytes and then 7F.
  for (int64_t v : {int64_t{1}, int64_t{0}, int64_t{0}, INT64_MAX})
    for (int b = 0; b < 8; ++b) expected.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * b)));
  // Cycled is false (0); the NULL default is its type byte 7 followed by the marker 255.
  expected.insert(expected.end(), {0, 7, 255});
  EXPECT_EQ(Saved(SaveFieldDefs, one), expected);
}

// Only the primary index comes back, because the index marked Temporary is left out of the saved
// stream.
TEST(DefinitionStream, IndexListsKeepOnlyLastingIndexes) {
  TDUDIndexDefs indexes;
  auto& primary = indexes.Add(std::make_unique<TDUDIndexDef>());
  primary.Name = "PK";
  primary.ObjectID = 9;
  primary.Primary = primary.Unique = true;
  primary.RootPageNo = 77;
  // Each column lists FieldName, Descending, CaseInsensitive and MaxIndexedSize in that order, as
  // the checks on Columns[1] below confirm.
  primary.Columns = {{"Ordernr", false, false, 20}, {"ARTIKEL", true, true, 12}};
  auto& temporary = indexes.Add(std::make_unique<TDUDIndexDef>());
  temporary.Name = "TEMPORARY_INDEX_5";
  temporary.Temporary = true;
  const std::vector<uint8_t> bytes = Saved(SaveIndexDefs, indexes);
  MemoryByteSource source(bytes);
  const TDUDIndexDefs loaded = LoadIndexDefs(source);
  ASSERT_EQ(loaded.Count(), 1);
  const TDUDIndexDef& index = loaded.Item(0);
  EXPECT_FALSE(index.Temporary);
  EXPECT_TRUE(index.Primary && index.Unique);
  EXPECT_EQ(index.RootPageNo, 77);
  ASSERT_EQ(index.Columns.size(), 2u);
  EXPECT_EQ(index.Columns[1].FieldName, "ARTIKEL");
  EXPECT_TRUE(index.Columns[1].Descending && index.Columns[1].CaseInsensitive);
  EXPECT_EQ(index.Columns[1].MaxIndexedSize, 12);
  // The loaded list no longer holds the temporary index, yet saving it must give the same bytes as
  // the two-index list did.
  EXPECT_EQ(Saved(SaveIndexDefs, loaded), bytes);
}

// One constraint of each kind in a fixed order, which the casts of Item(1) and Item(3) in the
// round-trip test depend on. The unique constraint sets ObjectNames[0] directly instead of calling
// SetTarget. The check constraint leaves MaxValue unset, so a NULL value must round-trip too.
TDUDConstraintDefs SampleConstraints() {
  TDUDConstraintDefs constraints;
  auto primary = std::make_unique<TDUDConstraintDefPrimary>();
  primary->Name = "C_PK$Ordernr";
  primary->SetTarget("PK", 9);
  primary->Columns = {{"Ordernr", 4}};
  constraints.Add(std::move(primary));
  auto unique = std::make_unique<TDUDConstraintDefUnique>();
  unique->Name = "C_Unique$Naam";
  unique->ObjectNames[0] = "ORDERS";
  unique->Columns = {{"Naam", 5}, {"Zone", 6}};
  constraints.Add(std::move(unique));
  auto notNull = std::make_unique<TDUDConstraintDefNotNull>();
  notNull->Name = "C_NotNull$ORDERS$Naam";
  notNull->SetTarget("Naam", 5);
  constraints.Add(std::move(notNull));
  auto check = std::make_unique<TDUDConstraintDefCheck>();
  check->Name = "C_Check$ORDERS$Korting";
  check->SetTarget("Korting", 7);
  check->MinValue.SetInteger(0);
  constraints.Add(std::move(check));
  return constraints;
}

TEST(DefinitionStream, ConstraintListsRoundTrip) {
  const std::vector<uint8_t> bytes = Saved(SaveConstraintDefs, SampleConstraints());
  MemoryByteSource source(bytes);
  const TDUDConstraintDefs loaded = LoadConstraintDefs(source);
  ASSERT_EQ(loaded.Count(), 4);
  EXPECT_EQ(Saved(SaveConstraintDefs, loaded), bytes);
  EXPECT_EQ(loaded.Item(0).Kind, ckPrimaryKey);
  EXPECT_EQ(static_cast<const TDUDConstraintDefUnique&>(loaded.Item(1)).Columns[1].Name, "Zone");
  EXPECT_EQ(loaded.Item(1).ObjectNames[0], "ORDERS");
  const auto& check = static_cast<const TDUDConstraintDefCheck&>(loaded.Item(3));
  EXPECT_EQ(check.MinValue.AsInteger(), 0);
  EXPECT_TRUE(check.MaxValue.IsNull());
  // TargetID comes back as the 7 passed to SetTarget.
  EXPECT_EQ(check.TargetID(), 7);
}

// Every stream cut short, and streams with values no writer produces, raise the engine's error.
TEST(DefinitionStream, DamagedStreamsRaise) {
  // First each saved stream is cut to every shorter length, from 0 up to one byte short. Each
  // prefix must raise EDUDException instead of returning a partial list.
  const std::vector<std::vector<uint8_t>> streams = {
      Saved(SaveFieldDefs, SampleFields()), Saved(SaveConstraintDefs, SampleConstraints())};
  for (size_t which = 0; which < streams.size(); ++which) {
    for (size_t length = 0; length < streams[which].size(); ++length) {
      std::vector<uint8_t> cut(streams[which].begin(), streams[which].begin() + static_cast<long>(length));
      MemoryByteSource source(cut);
      // The casts to void give both branches of the conditional the same type, since the two
      // loaders return different list types.
      EXPECT_THROW(which == 0 ? static_cast<void>(LoadFieldDefs(source)) : static_cast<void>(LoadConstraintDefs(source)),
                   EDUDException)
          << "stream " << which << " cut at " << length;
    }
  }
  // Returns the native error code raised while loading, or 0 when the load succeeds, so an
  // unexpected success shows up as 0 against the expected code.
  auto codeOf = [](std::vector<uint8_t> bytes, const std::function<void(ByteSource&)>& load) {
    MemoryByteSource source(bytes);
    try {
      load(source);
    } catch (const EDUDException& e) {
      return e.NativeError();
    }
    return 0;
  };
  auto loadFields = [](ByteSource& s) { LoadFieldDefs(s); };
  auto loadConstraints = [](ByteSource& s) { LoadConstraintDefs(s); };
  std::vector<uint8_t> constraints = Saved(SaveConstraintDefs, SampleConstraints());
  std::vector<uint8_t> badKind = constraints;
  // Byte 4 is overwritten with 1, and the load must reject it with 30316.
  badKind[4] = 1;
  EXPECT_EQ(codeOf(badKind, loadConstraints), 30316);
  std::vector<uint8_t> badLength = constraints;
  // The index works out to 34. Setting it to 9 makes the prefix disagree with the 12 bytes of
  // "C_PK$Ordernr", and loading must fail with 10156.
  badLength[4 + 1 + 1 + 12 + 4 + 12] = 9;  // the first name's length prefix of the primary key
  EXPECT_EQ(codeOf(badLength, loadConstraints), 10156);
  // A count of 0x7FFFFFFF (2147483647, little-endian) with no field data after it must raise
  // 10152.
  EXPECT_EQ(codeOf({0xFF, 0xFF, 0xFF, 0x7F}, loadFields), 10152);
  std::vector<uint8_t> fields = Saved(SaveFieldDefs, SampleFields());
  std::vector<uint8_t> badType = fields;
  // A 4-byte count, a 1-byte length, the 6-byte name and a 4-byte ID put the first field's type
  // bytes at 15 and 16. 99 is no declared type code, and the load raises 30007, the same code the
  // TDUDFieldDef constructor raises for an unsupported type.
  badType[4 + 1 + 6 + 4 + 1] = 99;  // the declared type of the first field ("Prijs€", 6 bytes)
  EXPECT_EQ(codeOf(badType, loadFields), 30007);
  std::vector<uint8_t> badBase = fields;
  // Byte 15 holds the stored base type. 3 (bftString) disagrees with bftChar, the base of the
  // declared type aftChar, and must raise 10154.
  badBase[4 + 1 + 6 + 4] = 3;
  EXPECT_EQ(codeOf(badBase, loadFields), 10154);
}

}  // namespace
}  // namespace dud
