/*
 * Checks TDUDVariant conversions under each locale of the suite. A table gives each source value,
 * target type and one expected outcome per locale. Focused tests cover BLOB bytes, times that
 * round up to midnight, setters and getters, declared text sizes and round trips through
 * PlatformVariant. Check dispatches on the expected form: text compared with AsString, a value
 * compared with Compare, NULL of the target type, or an error code. For error cases it also proves
 * that a failed ConvertTo leaves the value untouched and that ChangeType then yields NULL of the
 * target type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "engine/core/testing/values.h"

namespace dud::testing {
namespace {

// Marker that asks for NULL of the target type; Raises below asks for the given error code.
struct IsNullResult {};
struct Raises {
  int32_t code;
};
// What a conversion should give: a text (the result's AsString, type checked separately), a value
// (equal in type and by Compare), NULL of the target type, or an error code.
using Expected = std::variant<std::string, TDUDVariant, IsNullResult, Raises>;

// dutch applies when Dutch() is true and english otherwise. Same fills both for cases that do not
// depend on the locale.
struct ConversionCase {
  const char* label;
  TDUDVariant source;
  TDUDBaseFieldType target;
  Expected dutch;
  Expected english;
};

// Copies one expectation into both locale slots.
ConversionCase Same(const char* label, TDUDVariant source, TDUDBaseFieldType target, Expected expected) {
  return {label, std::move(source), target, expected, expected};
}

void Check(const ConversionCase& c, const Expected& expected) {
  SCOPED_TRACE(c.label);
  TDUDVariant value = c.source;
  // ConvertTo runs on a copy, so the table's source stays intact for the comparison that follows.
  if (const auto* raises = std::get_if<Raises>(&expected)) {
    EXPECT_EQ(RaisedCode([&] { value.ConvertTo(c.target); }), raises->code);
    // A failed conversion leaves the value as it was; ChangeType leaves NULL of the new type.
    EXPECT_EQ(value.DataType(), c.source.DataType());
    EXPECT_EQ(value.Compare(c.source, true, false, false), crEqual);
    value.ChangeType(c.target);
    EXPECT_TRUE(value.IsNull());
    EXPECT_EQ(value.DataType(), c.target);
    return;
  }
  // On success the type must equal the target, whichever expected form the case holds.
  value.ConvertTo(c.target);
  EXPECT_EQ(value.DataType(), c.target);
  if (std::holds_alternative<IsNullResult>(expected)) {
    EXPECT_TRUE(value.IsNull());
  } else if (const auto* text = std::get_if<std::string>(&expected)) {
    ASSERT_FALSE(value.IsNull());
    EXPECT_EQ(value.AsString(), *text);
  } else {
    const TDUDVariant& want = std::get<TDUDVariant>(expected);
    ASSERT_FALSE(value.IsNull());
    // Both sides are printed on failure because Compare alone gives only a code.
    EXPECT_EQ(value.Compare(want, true, false, false), crEqual) << value.AsString() << " vs " << want.AsString();
  }
}

using VariantConversion = UnderEachLocale;

TEST_P(VariantConversion, ConversionTable) {
  // Engine day number used to build the expected stamps and the date-to-integer result.
  const int32_t march5 = Day(2007, 3, 5);
  const ConversionCase cases[] = {
      // Text to numbers: integers and floats read the same everywhere; money uses the locale.
      Same("integer text", Str(" +12 "), bftInteger, Int(12)),
      Same("integer text too large for the type", Str("300"), bftByte, Raises{30907}),
      Same("integer text beyond 64 bits", Str("99999999999999999999"), bftLargeInt, Raises{30900}),
      Same("not an integer", Str("abc"), bftInteger, Raises{30900}),
      Same("a decimal is no integer", Str("1.5"), bftInteger, Raises{30900}),
      Same("float text with a point", Str("1.5"), bftFloat, Float(1.5)),
      Same("float text with an exponent", Str("-2.5e3"), bftExtended, Ext(-2500)),
      Same("infinity is not a number", Str("inf"), bftFloat, Raises{30901}),
      {"float text with a comma", Str("1,5"), bftFloat, Float(1.5), Raises{30901}},
      {"money with the locale separator", Str("1,25"), bftCurrency, Cur(1.25), Raises{30902}},
      {"money with a point", Str("1.25"), bftCurrency, Raises{30902}, Cur(1.25)},
      Same("wide text to a number", WStr("42"), bftSmallInt, Small(42)),
      Same("logical from TRUE", Str("true"), bftLogical, Logical(true)),
      Same("logical from 1", Str("1"), bftLogical, Logical(true)),
      Same("logical from anything else", Str("yes"), bftLogical, Logical(false)),
      // Text to dates: the fixed forms first, in any locale.
      Same("fixed date", Str("2007-03-05"), bftDate, Date(2007, 3, 5)),
      Same("fixed date-time to a date", Str("2007-03-05 14:07:09"), bftDate, Date(2007, 3, 5)),
      Same("fixed date-time", Str("2007-03-05 14:07:09"), bftDateTime, Stamp(march5, Ms(14, 7, 9))),
      Same("fixed date to a date-time", Str("2007-03-05"), bftDateTime, Stamp(march5, 0)),
      Same("fixed time", Str("14:07:09"), bftTime, Time(14, 7, 9)),
      Same("impossible fixed date", Str("2007-02-30"), bftDate, Raises{30903}),
      Same("impossible time", Str("24:00:00"), bftTime, Raises{30904}),
      Same("three-digit day group", Str("2007-03-005"), bftDate, Raises{30903}),
      {"locale date", Str("5/03/2007"), bftDate, Date(2007, 3, 5), Date(2007, 5, 3)},
      {"wide text uses the locale only", WStr("2007-03-05"), bftDate, Raises{30903}, Raises{30903}},
      {"wide locale date", WStr("5/3/2007"), bftDate, Date(2007, 3, 5), Date(2007, 5, 3)},
      {"locale time", Str("2:07 PM"), bftTime, Raises{30904}, Time(14, 7, 0)},
      {"locale date-time", Str("5/03/2007 14:07:09"), bftDateTime, Stamp(march5, Ms(14, 7, 9)), Raises{30905}},
      Same("wide text has no BLOB form", WStr("ab"), bftBlob, IsNullResult{}),
      // Numbers to text.
      Same("integer text", Int(-42), bftString, std::string("-42")),
      Same("large integer text", Large(INT64_MIN), bftWideString, std::string("-9223372036854775808")),
      {"float text", Float(1.5), bftString, std::string("1,5"), std::string("1.5")},
      {"15 significant digits", Float(1.0 / 3), bftString, std::string("0,333333333333333"),
       std::string("0.333333333333333")},
      Same("large float", Float(1e20), bftString, std::string("1E+20")),
      {"single shows its own digits", Single(0.1f), bftString, std::string("0,1"), std::string("0.1")},
      {"money to 4 decimals", Cur(1234.56789), bftString, std::string("1234,5679"), std::string("1234.5679")},
      Same("logical text", Logical(true), bftString, std::string("True")),
      Same("logical wide text", Logical(false), bftWideString, std::string("False")),
      // Numbers to numbers: checked, truncating floats toward zero.
      Same("float to integer truncates", Float(-2.9), bftInteger, Int(-2)),
      Same("float beyond every integer", Float(1e20), bftLargeInt, Raises{30908}),
      Same("NaN is no integer", Float(std::nan("")), bftInteger, Raises{30908}),
      Same("narrowing out of range", Int(-1), bftCardinal, Raises{30907}),
      Same("float too large for single", Float(1e300), bftSingle, Raises{30908}),
      Same("logical to number", Logical(true), bftFloat, Float(1)),
      Same("number to logical", Float(0.5), bftLogical, Logical(true)),
      // Numbers and dates.
      Same("number to date", Float(733000.7), bftDate, Make(bftDate, &TDUDVariant::SetDate, 733000)),
      Same("number to time wraps into the day", Large(int64_t{86400000} + 5), bftTime,
           Make(bftTime, &TDUDVariant::SetTime, 5)),
      Same("negative number to time", Int(-1000), bftTime, Time(23, 59, 59)),
      Same("float to date-time", Float(733000.5), bftDateTime, Stamp(733000, Ms(12, 0, 0))),
      Same("integer to date-time", Int(733000), bftDateTime, Stamp(733000, 0)),
      Same("number beyond the day numbers", Large(int64_t{1} << 40), bftDate, Raises{30907}),
      Same("date to number", Date(2007, 3, 5), bftInteger, Int(march5)),
      Same("date-time to float", Stamp(march5, Ms(18, 0, 0)), bftFloat, Float(march5 + 0.75)),
      Same("time alone to float", Stamp(kEmptyDate, Ms(6, 0, 0)), bftFloat, Float(0.25)),
      Same("date-time to integer", Stamp(march5, Ms(18, 0, 0)), bftInteger, Int(march5)),
      // Dates and times among themselves.
      Same("a date has no time of day", Date(2007, 3, 5), bftTime, Time(0, 0, 0)),
      Same("date to date-time", Date(2007, 3, 5), bftDateTime, Stamp(march5, 0)),
      Same("time to date-time", Time(8, 0, 0), bftDateTime, Stamp(kEmptyDate, Ms(8, 0, 0))),
      Same("date-time to time", Stamp(march5, Ms(8, 0, 0)), bftTime, Time(8, 0, 0)),
      Same("date to logical", Date(2007, 3, 5), bftLogical, Logical(true)),
      Same("empty date to logical", Make(bftDate, &TDUDVariant::SetDate, kEmptyDate), bftLogical, Logical(false)),
      // Dates to text.
      {"date text", Date(2007, 3, 5), bftString, std::string("5/03/2007"), std::string("3/5/2007")},
      {"time text", Time(14, 7, 9), bftString, std::string("14:07:09"), std::string("2:07:09 PM")},
      {"noon on the 12-hour clock", Time(12, 30, 0), bftString, std::string("12:30:00"),
       std::string("12:30:00 PM")},
      {"date-time text", Stamp(march5, Ms(14, 7, 9)), bftWideString, std::string("5/03/2007 14:07:09"),
       std::string("3/5/2007 2:07:09 PM")},
      {"date-time at midnight shows the date", Stamp(march5, 0), bftString, std::string("5/03/2007"),
       std::string("3/5/2007")},
      Same("empty date gives NULL", Make(bftDate, &TDUDVariant::SetDate, kEmptyDate), bftString, IsNullResult{}),
      Same("midnight gives NULL", Time(0, 0, 0), bftString, IsNullResult{}),
      // Pairs without a conversion.
      Same("logical to date", Logical(true), bftDate, IsNullResult{}),
      Same("anything to bytes", Int(1), bftBytes, IsNullResult{}),
      Same("time to date", Time(1, 0, 0), bftDate, IsNullResult{}),
      // Text to text.
      Same("unrepresentable characters", WStr("\xCE\xA9 caf\xC3\xA9"), bftString, std::string("? caf\xC3\xA9")),
      Same("memo to string", Memo("notes"), bftString, std::string("notes")),
      Same("NULL stays NULL", Null(bftInteger), bftString, IsNullResult{}),
  };
  // Each row is checked against the outcome for the current locale only.
  for (const ConversionCase& c : cases) Check(c, Dutch() ? c.dutch : c.english);
}

// A STRING carries its zero terminator into the BLOB, so "ab" becomes three bytes.
TEST_P(VariantConversion, TextBecomesABlobWithItsTerminator) {
  TDUDVariant blob = Str("ab");
  blob.ConvertTo(bftBlob);
  ASSERT_EQ(blob.DataSize(), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.Data()), 3), std::string("ab\0", 3));
}

TEST_P(VariantConversion, TimesThatRoundUpToMidnightCarryIntoTheNextDay) {
  const double justBeforeMidnight = 41000 + 0.9999999999;  // rounds to 86 400 000 ms
  TDUDVariant moment(bftDateTime);
  moment.SetPlatformDateTime(justBeforeMidnight);
  // The rounded full day carries into the date. Platform day 41000 is engine day 41000 +
  // kDateDelta, so the expected date is one more than that.
  EXPECT_EQ(moment.AsDateTime().date, 41000 + kDateDelta + 1);
  EXPECT_EQ(moment.AsDateTime().time, 0);
  TDUDVariant time(bftTime);
  time.SetPlatformDateTime(justBeforeMidnight);
  // A TIME has no date to carry into, so the same moment becomes midnight, 0.
  EXPECT_EQ(time.AsTime(), 0);
  // A time of day never reaches 24:00, whatever arithmetic gave it.
  TDUDVariant late = Time(23, 0, 0);
  late.Add(Time(2, 0, 0));
  EXPECT_EQ(late.AsTime(), Ms(1, 0, 0));
}

TEST_P(VariantConversion, SettersKeepTheTypeAndGettersConvertACopy) {
  // A typed value keeps its type when given a string: the text is parsed into the integer, and
  // AsString reads a copy without changing DataType.
  TDUDVariant number(bftInteger);
  number.SetString("42");
  EXPECT_EQ(number.DataType(), bftInteger);
  EXPECT_EQ(number.AsInteger(), 42);
  EXPECT_EQ(number.AsString(), "42");
  EXPECT_EQ(number.DataType(), bftInteger);

  // An untyped value takes its type from the setter it is given.
  TDUDVariant untyped;
  untyped.SetFloat(2.5);
  EXPECT_EQ(untyped.DataType(), bftFloat);
  // The expected text goes through Localized because float text follows the locale.
  EXPECT_EQ(untyped.AsString(), Localized("2.5"));

  TDUDVariant text(bftString);
  // Empty text stores no data, so the value is NULL and reading it as an integer raises.
  text.SetString("");
  EXPECT_TRUE(text.IsNull());
  EXPECT_EQ(RaisedCode([&] { text.AsInteger(); }), 30016);

  // A declared size cuts text stored into the value.
  TDUDVariant code(bftString, 3);
  // The size of 3 given at construction cuts the stored text to three characters.
  code.SetString("abcdef");
  EXPECT_EQ(code.AsString(), "abc");
  TDUDVariant wide = WStr("\xE2\x82\xAC 12");
  // The cap counts UTF-16 units, so two units keep the first character and the space.
  wide.ConvertTo(bftWideString, 2);
  EXPECT_EQ(wide.AsString(), "\xE2\x82\xAC ");
  EXPECT_EQ(wide.StringLength(), 2);

  // A failed setter leaves the value as it was.
  EXPECT_EQ(RaisedCode([&] { number.SetString("x"); }), 30900);
  EXPECT_EQ(number.AsInteger(), 42);
}

TEST_P(VariantConversion, PlatformVariantsRoundTrip) {
  // One value for each PlatformVariant alternative tested. Each must come back identical after
  // FromPlatformVariant into an untyped value followed by ToPlatformVariant.
  const PlatformVariant values[] = {
      int16_t{-5},          int32_t{70000},        1.25f,          2.5,          PlatformCurrency{9.99},
      PlatformDate{39146.5}, std::u16string(u"\u20AC"), true,         int8_t{-8},   uint8_t{200},
      uint16_t{60000},      uint32_t{4000000000u}, int64_t{1} << 40, std::string("caf\xC3\xA9"),
      PlatformBytes{1, 0, 2},
  };
  for (const PlatformVariant& platform : values) {
    TDUDVariant value;
    value.FromPlatformVariant(platform);
    // platform.index() identifies the failing alternative.
    EXPECT_EQ(value.ToPlatformVariant(), platform) << platform.index();
  }
  // A typed value converts an incoming platform value to its own type, so the string "17" comes
  // back as int32 17.
  TDUDVariant typed(bftInteger);
  typed.FromPlatformVariant(std::string("17"));
  EXPECT_EQ(typed.DataType(), bftInteger);
  EXPECT_EQ(typed.ToPlatformVariant(), PlatformVariant(int32_t{17}));
  // PlatformNull empties the value but keeps its INTEGER type.
  typed.FromPlatformVariant(PlatformNull{});
  EXPECT_TRUE(typed.IsNull());
  EXPECT_EQ(typed.DataType(), bftInteger);
  EXPECT_EQ(typed.ToPlatformVariant(), PlatformVariant(PlatformNull{}));
}

// Rows with separate dutch and english outcomes choose between them by this parameter.
INSTANTIATE_TEST_SUITE_P(Locales, VariantConversion, ::testing::Values("nl_BE", "en_US"));

}  // namespace
}  // namespace dud::testing
