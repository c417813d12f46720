/*
 * Checks TDUDVariant::Compare and CompareOrder under each locale of the suite. It covers NULL
 * codes versus NULL ordering, comparison across types through a common type, collation and case
 * rules for text, partial matching, and the errors raised for types that cannot be compared. Each
 * table row is checked in both NULL modes, and CompareOrder is checked in both directions so that
 * the order stays antisymmetric.
 */
#include <gtest/gtest.h>

#include "engine/core/testing/values.h"

namespace dud::testing {
namespace {

// partial and caseInsensitive default to false, so most rows give only the five leading fields.
struct Case {
  const char* label;
  TDUDVariant left;
  TDUDVariant right;
  int withCodes;  // nullsAsCodes = true
  int forOrder;   // nullsAsCodes = false
  bool partial = false;
  bool caseInsensitive = false;
};

using VariantCompare = UnderEachLocale;

TEST_P(VariantCompare, CodesAndOrder) {
  // trueAsFive holds a raw 16-bit 5 written straight into a LOGICAL, whereas Logical(true) holds a
  // different raw value. The row that uses them shows that any non-zero LOGICAL compares as true.
  TDUDVariant trueAsFive(bftLogical), trueAsMinusOne = Logical(true);
  const int16_t five = 5;
  trueAsFive.SetData(&five, 2, true);
  const Case cases[] = {
      {"NULL with NULL", Null(bftInteger), Null(bftString), crBothNull, crEqual},
      {"NULL with zero", Null(bftInteger), Int(0), crLeftNull, crLess},
      {"zero with NULL", Int(0), Null(bftInteger), crRightNull, crGreater},
      {"money above an integer", Cur(1.5), Int(1), crGreater, crGreater},
      {"fixed date text against a date", Str("2007-03-05"), Date(2007, 3, 5), crEqual, crEqual},
      {"a date reads only the day of date-time text", Date(2007, 3, 5), Str("2007-03-05 23:00:01"), crEqual, crEqual},
      {"date-time against date-time text", Stamp(Day(2007, 3, 5), 0), Str("2007-03-05 00:00:01"), crLess, crLess},
      {"byte against a negative shortint", Byte(200), Short(-1), crGreater, crGreater},
      {"cardinal against a negative integer", Card(4000000000u), Int(-1), crGreater, crGreater},
      {"float against an integer", Float(2.5), Large(2), crGreater, crGreater},
      {"text against a number compares text", Str("10"), Int(9), crLess, crLess},
      {"case counts", Str("abc"), Str("ABC"), crLess, crLess},
      {"unless ignored", Str("abc"), Str("ABC"), crEqual, crEqual, false, true},
      {"accents count even ignoring case", Str("caf\xC3\xA9"), Str("CAFE"), crGreater, crGreater, false, true},
      {"collation, not code order", Str("appel"), Str("Zebra"), crLess, crLess},
      {"partial: a prefix equals", Str("ab"), Str("abc"), crEqual, crEqual, true},
      {"without partial a prefix is less", Str("ab"), Str("abc"), crLess, crLess},
      {"wide text ignoring case", WStr("\xC3\x89T\xC3\x89"), WStr("\xC3\xA9t\xC3\xA9"), crEqual, crEqual, false, true},
      {"wide against narrow", WStr("b"), Str("a"), crGreater, crGreater},
      {"memos compare as text", Memo("b"), Memo("a"), crGreater, crGreater},
      {"false before true", Logical(false), Logical(true), crLess, crLess},
      {"every true is equal", trueAsFive, trueAsMinusOne, crEqual, crEqual},
      {"date-time by day first", Stamp(10, Ms(23, 0, 0)), Stamp(11, 0), crLess, crLess},
      {"then by time", Stamp(10, Ms(9, 0, 0)), Stamp(10, Ms(8, 0, 0)), crGreater, crGreater},
      {"time against a date", Time(1, 0, 0), Date(2007, 3, 5), crLess, crLess},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.left.Compare(c.right, true, c.partial, c.caseInsensitive), c.withCodes);
    EXPECT_EQ(c.left.Compare(c.right, false, c.partial, c.caseInsensitive), c.forOrder);
    // The expected order is derived from forOrder, and swapping the operands must negate it.
    const int order = c.forOrder == crLess ? -1 : c.forOrder == crGreater ? 1 : 0;
    EXPECT_EQ(c.left.CompareOrder(c.right, c.partial, c.caseInsensitive), order);
    EXPECT_EQ(c.right.CompareOrder(c.left, c.partial, c.caseInsensitive), -order);
  }
}

TEST_P(VariantCompare, LocaleTextAgainstDates) {
  // Wide text is read with the locale's date format only; 8-bit text tries the fixed form first.
  const TDUDVariant march5 = Date(2007, 3, 5);
  // Day comes first under Dutch(), month first otherwise.
  const char* localText = Dutch() ? "5/03/2007" : "3/5/2007";
  EXPECT_EQ(WStr(localText).Compare(march5, true, false, false), crEqual);
  EXPECT_EQ(Str(localText).Compare(march5, true, false, false), crEqual);
  // Fixed-form text in wide characters is not read as a date, so the conversion inside Compare
  // raises.
  EXPECT_EQ(RaisedCode([&] { WStr("2007-03-05").Compare(march5, true, false, false); }), 30903);
}

TEST_P(VariantCompare, TypesThatDoNotCompareRaise) {
  const TDUDVariant blob = Str("x").ConvertedTo(bftBlob);
  std::string message;
  EXPECT_EQ(RaisedCode([&] { blob.Compare(Int(1), true, false, false); }, &message), 30044);
  EXPECT_NE(message.find("'BLOB' and 'INTEGER'"), std::string::npos) << message;
  // Two BLOBs of the same type reach CompareSameType and raise there, unlike the mixed pair, which
  // fails for lack of a common type.
  EXPECT_EQ(RaisedCode([&] { blob.Compare(blob, true, false, false); }), 30047);
  EXPECT_EQ(RaisedCode([&] { Logical(true).Compare(Date(2007, 3, 5), true, false, false); }), 30044);
  // An empty memo is a value, but as text it is NULL, which cannot be compared.
  TDUDVariant emptyMemo(bftMemo);
  emptyMemo.SetData(nullptr, 0, true);
  ASSERT_FALSE(emptyMemo.IsNull());
  // Converting the memo to text gives NULL, so Compare raises rather than ordering it.
  EXPECT_EQ(RaisedCode([&] { emptyMemo.Compare(Memo("a"), true, false, false); }), 30140);
}

// Every row must hold under both locales.
INSTANTIATE_TEST_SUITE_P(Locales, VariantCompare, ::testing::Values("nl_BE", "en_US"));

}  // namespace
}  // namespace dud::testing
