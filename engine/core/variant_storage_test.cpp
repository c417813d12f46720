/*
 * Tests TDUDVariant's stream and buffer behaviour. These cover save/load round trips, error codes
 * for cut or damaged streams, borrowed versus owned bytes, and raw reads and writes of record
 * slots. Saved captures SaveToStream output in a memory sink so the tests can compare byte
 * vectors.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/core/testing/values.h"

namespace dud::testing {
namespace {

std::vector<uint8_t> Saved(const TDUDVariant& value) {
  MemoryByteSink sink;
  value.SaveToStream(sink);
  return sink.Bytes();
}

TEST(VariantStream, EveryKindOfValueRoundTripsByteForByte) {
  const TDUDVariant values[] = {
      Str("caf\xC3\xA9"), WStr("\xE2\x82\xAC"), Short(-3), Small(-300), Int(-70000), Large(INT64_MIN),
      Byte(255),          Word(65535),          Card(UINT32_MAX), Single(0.1f), Float(-1e-300), Ext(1.0 / 3),
      Date(2007, 3, 5),   Time(23, 59, 59),     Stamp(kEmptyDate, 1), Logical(true), Cur(12.34),
      Str("ab").ConvertedTo(bftBlob), Memo("memo"), Null(bftString), Null(bftUnknown), Null(bftCurrency),
  };
  for (const TDUDVariant& value : values) {
    const std::vector<uint8_t> bytes = Saved(value);
    MemoryByteSource source(bytes);
    // The value to load into starts as INTEGER, so the loaded type must come from the stream.
    TDUDVariant loaded(bftInteger);
    loaded.LoadFromStream(source);
    // No bytes may be left unread, and saving the loaded value must give the same bytes again.
    EXPECT_EQ(source.Remaining(), 0u);
    EXPECT_EQ(Saved(loaded), bytes) << BaseTypeName(value.DataType());
    EXPECT_EQ(loaded.DataType(), value.DataType());
    EXPECT_EQ(loaded.IsNull(), value.IsNull());
  }
  // The layout: type, NULL flag, size (int32 little-endian), bytes.
  EXPECT_EQ(Saved(Int(258)), (std::vector<uint8_t>{7, 0, 4, 0, 0, 0, 2, 1, 0, 0}));
  // A NULL writes only its type and the 255 flag, with no size or bytes. In the INTEGER case
  // above, 258 is 2 + 1·256, hence the bytes 2, 1, 0, 0.
  EXPECT_EQ(Saved(Null(bftDate)), (std::vector<uint8_t>{15, 255}));
}

TEST(VariantStream, TruncatedOrDamagedStreamsRaise) {
  const std::vector<uint8_t> whole = Saved(Str("hello"));
  // Every strict prefix, the empty one included, must raise rather than yield a value.
  for (size_t length = 0; length < whole.size(); ++length) {
    // An exact-size heap copy lets the address sanitizer see any read past the end.
    std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    MemoryByteSource source(prefix);
    TDUDVariant value;
    EXPECT_NE(RaisedCode([&] { value.LoadFromStream(source); }), 0) << length;
  }
  struct Damaged {
    std::vector<uint8_t> bytes;
    int32_t code;
  };
  // The last case declares a size far beyond the two bytes that follow and must raise 10498.
  const Damaged damaged[] = {
      {{99, 255}, 10497},                                // no such type
      {{7, 1}, 10497},                                   // NULL flag neither 0 nor 255
      {{0, 0, 0, 0, 0, 0}, 10497},                       // a value without a type
      {{7, 0, 2, 0, 0, 0, 1, 2}, 10495},                 // an INTEGER of two bytes
      {{3, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 10495},           // a negative size
      {{3, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}, 10498},   // a size the stream cannot hold
  };
  for (const Damaged& d : damaged) {
    MemoryByteSource source(d.bytes);
    TDUDVariant value(bftInteger);
    EXPECT_EQ(RaisedCode([&] { value.LoadFromStream(source); }), d.code);
  }
}

TEST(VariantBuffers, BorrowedBytesAreReadButNeverWritten) {
  std::array<uint8_t, 4> record{};
  StoreLE<int32_t>(record.data(), 41);
  TDUDVariant field(bftInteger);
  // Passing false borrows the record's bytes, so reads follow later changes to the record.
  field.SetData(record.data(), 4, false);
  EXPECT_TRUE(field.IsBorrowed());
  EXPECT_EQ(field.AsInteger(), 41);
  StoreLE<int32_t>(record.data(), 42);  // the record changes under the borrowed value
  EXPECT_EQ(field.AsInteger(), 42);

  TDUDVariant shared;
  // Assign with false shares the borrowed bytes; with true, the copy owns its own bytes.
  shared.Assign(field, false);
  EXPECT_TRUE(shared.IsBorrowed());
  EXPECT_EQ(shared.Data(), record.data());
  TDUDVariant kept;
  kept.Assign(field, true);
  EXPECT_FALSE(kept.IsBorrowed());

  // The first change to a borrowed value moves it into owned bytes, so the record keeps 42 while
  // the field becomes -41. Afterwards, `shared` still reads the record and `kept` keeps its copy.
  field.Negate();
  field.Add(Int(1));
  EXPECT_EQ(LoadLE<int32_t>(record.data()), 42);
  EXPECT_EQ(field.AsInteger(), -41);
  EXPECT_FALSE(field.IsBorrowed());
  StoreLE<int32_t>(record.data(), 7);
  EXPECT_EQ(kept.AsInteger(), 42);
  EXPECT_EQ(shared.AsInteger(), 7);
}

TEST(VariantBuffers, RawBytesOfARecordSlot) {
  // A STRING(5) slot holding "ab": six bytes, zero-filled after the text.
  const uint8_t slot[6] = {'a', 'b', 0, 0, 0, 0};
  TDUDVariant text(bftString);
  text.SetData(slot, sizeof slot, true);
  EXPECT_EQ(text.StringLength(), 2);
  EXPECT_EQ(text.AsString(), "ab");
  // A damaged slot without a terminator is read up to its end, never beyond.
  const uint8_t unterminated[3] = {'x', 'y', 'z'};
  text.SetData(unterminated, sizeof unterminated, true);
  EXPECT_EQ(text.AsString(), "xyz");

  std::array<uint8_t, 2> small{};
  std::array<uint8_t, 3> fits{};
  // GetData raises 20056 when the buffer is smaller than the bytes and returns true once it has
  // written them. It returns false for NULL and for empty text, which is not NULL.
  EXPECT_EQ(RaisedCode([&] { text.GetData(small); }), 20056);
  EXPECT_TRUE(text.GetData(fits));
  EXPECT_EQ(fits[2], 'z');
  EXPECT_FALSE(Null(bftString).GetData(fits));
  const uint8_t empty[1] = {0};
  text.SetData(empty, 1, true);
  EXPECT_FALSE(text.IsNull());
  EXPECT_FALSE(text.GetData(fits));

  TDUDVariant number(bftInteger);
  // Too few bytes for an INTEGER, or a null pointer, raise 10495.
  EXPECT_EQ(RaisedCode([&] { number.SetData(slot, 3, true); }), 10495);
  EXPECT_EQ(RaisedCode([&] { number.SetData(nullptr, 4, true); }), 10495);
  EXPECT_EQ(Null(bftString).StringLength(), -1);
  EXPECT_EQ(Int(5).StringLength(), -1);
}

}  // namespace
}  // namespace dud::testing
