// Field objects: typed access, text in the Dutch locale, validation and change events, persistent
// versus default fields, calculated and lookup fields.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/db/dataset_test_support.h"
#include "platform/db/typed_fields.h"
#include "platform/db/value_text.h"
#include "platform/os/locale.h"

namespace db {
namespace {

using testing::DeclareArticles;

// Sets the engine locale to nl_BE before each test, so texts use a decimal comma, day/month dates
// and euro amounts.
class DutchLocale : public ::testing::Test {
 protected:
  void SetUp() override { os::SetEngineLocale("nl_BE"); }
};

// One field of each family in a one-row dataset, edited in place.
class TypedFields : public DutchLocale {
 protected:
  // The ten definitions make ten default fields, numbered 1 to 10 in this order. The single
  // all-null row is put into edit mode so every test can assign values right away.
  void SetUp() override {
    DutchLocale::SetUp();
    dataSet.SetName("TTest");
    dataSet.FieldDefs().Add("S", ftString, 5);
    dataSet.FieldDefs().Add("SI", ftSmallint);
    dataSet.FieldDefs().Add("I", ftInteger);
    dataSet.FieldDefs().Add("F", ftFloat);
    dataSet.FieldDefs().Add("C", ftCurrency);
    dataSet.FieldDefs().Add("B", ftBoolean);
    dataSet.FieldDefs().Add("D", ftDate);
    dataSet.FieldDefs().Add("T", ftTime);
    dataSet.FieldDefs().Add("DT", ftDateTime);
    dataSet.FieldDefs().Add("M", ftMemo);
    // AppendRow needs exactly one value per field definition, so the vector has ten nulls to match
    // the ten Adds above.
    dataSet.AppendRow(std::vector<Variant>(10, Null{}));
    dataSet.Open();
    dataSet.Edit();
  }

  // FieldByName ignores case, so F("i") finds field I.
  TField& F(const char* name) { return dataSet.FieldByName(name); }

  TMemoryRowsDataSet dataSet;
};

TEST_F(TypedFields, DefaultFieldsHaveTheClassOfTheirType) {
  EXPECT_NE(dynamic_cast<TStringField*>(&F("S")), nullptr);
  EXPECT_NE(dynamic_cast<TIntegerField*>(&F("SI")), nullptr);
  EXPECT_NE(dynamic_cast<TCurrencyField*>(&F("C")), nullptr);
  EXPECT_NE(dynamic_cast<TDateField*>(&F("D")), nullptr);
  EXPECT_NE(dynamic_cast<TMemoField*>(&F("M")), nullptr);
  EXPECT_EQ(F("DT").DataType(), ftDateTime);
  EXPECT_EQ(F("i").FieldNo(), 3);
  EXPECT_EQ(dataSet.FieldCount(), 10);
}

TEST_F(TypedFields, TextAndDisplayTextFollowTheLocale) {
  struct Case {
    const char* field;
    const char* assigned;  // through SetAsString
    const char* text;
    const char* display;
  };
  // Text keeps the raw form while DisplayText formats: currency 1234,5 shows as "€ 1.234,50", with
  // a thousands dot and two decimals, and a memo shows "(MEMO)". A point is also read as a decimal
  // separator ("0.1" becomes "0,1"). A time is padded to hh:mm:ss, and a date-time at midnight
  // shows only its date.
  const Case cases[] = {
      {"S", "kaas", "kaas", "kaas"},
      {"S", "tomatensoep", "tomat", "tomat"},  // cut to the field's size
      {"S", "ééééé€", "ééééé", "ééééé"},      // ... in characters, not bytes
      {"SI", "-12", "-12", "-12"},
      {"F", "12,5", "12,5", "12,5"},
      {"F", "0.1", "0,1", "0,1"},
      {"C", "1234,5", "1234,5", "€ 1.234,50"},
      {"B", "true", "True", "True"},
      {"D", "5/03/2024", "5/03/2024", "5/03/2024"},
      {"T", "7:05", "07:05:00", "07:05:00"},
      {"DT", "31/12/1999 23:59:58", "31/12/1999 23:59:58", "31/12/1999 23:59:58"},
      {"DT", "1/01/2000", "1/01/2000", "1/01/2000"},
      {"M", "lange tekst", "lange tekst", "(MEMO)"},
  };
  for (const Case& c : cases) {
    F(c.field).SetAsString(c.assigned);
    EXPECT_EQ(F(c.field).Text(), c.text) << c.field << " " << c.assigned;
    EXPECT_EQ(F(c.field).DisplayText(), c.display) << c.field << " " << c.assigned;
  }
}

// 0.1 + 0.2 is not exactly 0.3 as a double, yet it shows as "0,3". Very large values switch to
// exponent form ("1,5E+20"), and negative zero shows as "0".
TEST_F(TypedFields, NumbersShowInTheShortestGeneralForm) {
  F("F").SetAsFloat(0.1 + 0.2);
  EXPECT_EQ(F("F").DisplayText(), "0,3");
  F("F").SetAsFloat(1.5e20);
  EXPECT_EQ(F("F").DisplayText(), "1,5E+20");
  F("F").SetAsInteger(7);
  EXPECT_EQ(F("F").AsString(), "7");
  F("F").SetAsFloat(-0.0);
  EXPECT_EQ(F("F").AsString(), "0");
}

TEST_F(TypedFields, TypedAccessConverts) {
  F("I").SetAsFloat(2.5);  // rounds half to even
  EXPECT_EQ(F("I").AsInteger(), 2);
  F("S").SetAsInteger(42);
  EXPECT_EQ(F("S").AsInteger(), 42);
  F("C").SetAsCurrency(3.25);
  EXPECT_DOUBLE_EQ(F("C").AsFloat(), 3.25);
  F("D").SetAsDateTime(45000.75);  // a date field keeps the whole day
  EXPECT_DOUBLE_EQ(F("D").AsDateTime(), 45000.0);
  // A time field keeps only the fraction of the day: 45000.75 becomes 0.75, which is 18:00.
  F("T").SetAsDateTime(45000.75);
  EXPECT_DOUBLE_EQ(F("T").AsDateTime(), 0.75);
  F("B").SetAsBoolean(true);
  EXPECT_TRUE(F("B").AsBoolean());
  EXPECT_EQ(F("B").AsString(), "True");
}

TEST_F(TypedFields, BadValuesAreRefusedAndLeaveTheFieldAsItWas) {
  F("SI").SetAsInteger(5);
  try {
    // 40000 is above the smallint maximum of 32767, so it is refused. The message names the value,
    // the field and the range.
    F("SI").SetAsInteger(40000);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767");
  }
  EXPECT_THROW(F("I").SetAsString("twaalf"), EConvertError);
  EXPECT_THROW(F("D").SetAsString("31/02/2024"), EConvertError);
  F("S").SetAsString("vijf");
  EXPECT_THROW(F("S").AsInteger(), EConvertError);
  // None of the refused assignments above changed SI, which still holds the 5 set at the start.
  EXPECT_EQ(F("SI").AsInteger(), 5);
}

// A date beyond the calendar (years 1 to 9999) is refused, never stored as another day; the last
// day's last millisecond and the first day are the bounds.
TEST_F(TypedFields, DatesOutsideTheCalendarAndValuesThatAreNoNumberAreRefused) {
  // EncodeDate returns an optional-like result that tests as false for an impossible date, so it
  // is dereferenced here only for dates that are known to be valid.
  const double firstDay = *EncodeDate(1, 1, 1);
  const double lastDay = *EncodeDate(9999, 12, 31);
  F("D").SetAsDateTime(45000);
  // The list covers values far outside the calendar, the day before the first day, half a day
  // before it, and the day after the last day. Date and date-time fields must both refuse each of
  // them.
  for (double outside : {-1e9, 1e12, 1e300, firstDay - 1, firstDay - 0.5, lastDay + 1}) {
    EXPECT_THROW(F("D").SetAsDateTime(outside), EConvertError) << outside;
    EXPECT_THROW(F("DT").SetAsDateTime(outside), EConvertError) << outside;
  }
  EXPECT_THROW(F("DT").SetAsDateTime(lastDay + 0.99999999999), EConvertError) << "rounds into year 10000";
  // The refused values left D at the 45000 set before the loop.
  EXPECT_DOUBLE_EQ(F("D").AsDateTime(), 45000.0);
  F("D").SetAsDateTime(firstDay);
  EXPECT_DOUBLE_EQ(F("D").AsDateTime(), firstDay);
  // Noon of 31/12/9999 is still inside the calendar, so a date-time field stores it unchanged.
  F("DT").SetAsDateTime(lastDay + 0.5);
  EXPECT_DOUBLE_EQ(F("DT").AsDateTime(), lastDay + 0.5);

  // NaN and infinity are refused with EDatabaseError and a message naming the field. A date field
  // refuses NaN in the same way.
  const struct {
    const char* field;
    double value;
    const char* message;
  } cases[] = {
      {"F", std::nan(""), "Field 'F' cannot hold a value that is not a number"},
      {"F", -INFINITY, "Field 'F' cannot hold an infinite value"},
      {"D", std::nan(""), "Field 'D' cannot hold a value that is not a number"},
  };
  for (const auto& c : cases) {
    try {
      F(c.field).SetAsFloat(c.value);
      ADD_FAILURE() << c.field << " took " << c.value;
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// A null integer reads as 0, and a null currency field shows empty text. Assigning "" to a
// non-string field clears it back to null.
TEST_F(TypedFields, NullReadsAsZeroAndEmptyTextClears) {
  EXPECT_TRUE(F("I").IsNull());
  EXPECT_EQ(F("I").AsInteger(), 0);
  EXPECT_EQ(F("C").DisplayText(), "");
  F("I").SetAsInteger(3);
  F("I").SetAsString("");
  EXPECT_TRUE(F("I").IsNull());
  F("S").SetAsString("");
  EXPECT_FALSE(F("S").IsNull());  // an empty string is a value for a string field
}

// Decoding floors the value to find the day and keeps the fraction as a positive time of day. For
// example, -1.5 floors to -2, which is 28/12/1899, and the remaining 0.5 is 12:00.
TEST(DateTimeValues, DecodeWithFloorAndCarry) {
  struct Case {
    double value;
    int year, month, day, hour, minute, second;
  };
  const Case cases[] = {
      {0.0, 1899, 12, 30, 0, 0, 0},
      {-0.25, 1899, 12, 29, 18, 0, 0},         // before the epoch, the time of day stays positive
      {-1.5, 1899, 12, 28, 12, 0, 0},
      {45000.9999999999, 2023, 3, 16, 0, 0, 0},  // rounds up to midnight of the next day
      {36526.5, 2000, 1, 1, 12, 0, 0},
  };
  for (const Case& c : cases) {
    const CivilDateTime t = DecodeDateTime(c.value);
    EXPECT_EQ(t.year, c.year) << c.value;
    EXPECT_EQ(t.month, c.month) << c.value;
    EXPECT_EQ(t.day, c.day) << c.value;
    EXPECT_EQ(t.hour, c.hour) << c.value;
    EXPECT_EQ(t.minute, c.minute) << c.value;
    EXPECT_EQ(t.second, c.second) << c.value;
  }
  // Day 0 is 30/12/1899, so 1/1/2000 is 36526 days later.
  EXPECT_EQ(*EncodeDate(2000, 1, 1), 36526.0);
  // 2023 is not a leap year, so 29 February gives an empty result; 2024 is a leap year, so the
  // same date encodes.
  EXPECT_FALSE(EncodeDate(2023, 2, 29));
  EXPECT_TRUE(EncodeDate(2024, 2, 29));
}

// The tests below show what DeclareArticles sets up: a dataset named TArtikels with four default
// fields, the second being NAAM.
class FieldAccess : public DutchLocale {
 protected:
  void SetUp() override {
    DutchLocale::SetUp();
    DeclareArticles(dataSet);
  }

  TMemoryRowsDataSet dataSet;
};

TEST_F(FieldAccess, ByNameIgnoresCaseAndNamesTheDatasetWhenMissing) {
  dataSet.Open();
  EXPECT_EQ(&dataSet.FieldByName("naam"), &dataSet.Fields(1));
  EXPECT_EQ(dataSet.FindField("BESTAAT_NIET"), nullptr);
  try {
    // The not-found message is prefixed with the dataset's name.
    dataSet.FieldByName("Prijs2");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "TArtikels: Field 'Prijs2' not found");
  }
  // With four fields the valid indexes are 0 to 3, so index 4 throws.
  EXPECT_THROW(dataSet.Fields(4), EDatabaseError);
}

TEST_F(FieldAccess, WritingOutsideEditStatesOrToReadOnlyFieldsFails) {
  dataSet.Open();
  try {
    // The dataset is open but browsing, so any write is refused until Edit or Insert.
    dataSet.FieldByName("NAAM").SetAsString("X");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "TArtikels: Dataset not in edit or insert mode");
  }
  dataSet.FieldByName("NAAM").SetReadOnly(true);
  dataSet.Edit();
  // A read-only field refuses writes even while the dataset is in edit mode.
  EXPECT_THROW(dataSet.FieldByName("NAAM").SetAsString("X"), EDatabaseError);
}

TEST_F(FieldAccess, PersistentFieldsAreTheDeclaredOnesInTheirOrder) {
  // Declaring fields before Open turns off default fields. Only the declared fields exist, in the
  // order they were added, while FieldNo still follows the definitions.
  TField& prijs = dataSet.AddField("PRIJS", ftCurrency);
  dataSet.AddField("ID", ftInteger).SetDisplayLabel("Nummer");
  dataSet.Open();
  EXPECT_FALSE(dataSet.DefaultFields());
  ASSERT_EQ(dataSet.FieldCount(), 2);
  EXPECT_EQ(&dataSet.Fields(0), &prijs);
  EXPECT_EQ(prijs.FieldNo(), 3);
  EXPECT_EQ(dataSet.Fields(1).DisplayLabel(), "Nummer");
  EXPECT_EQ(prijs.DisplayText(), "€ 1,50");
  EXPECT_THROW(dataSet.AddField("NAAM", ftString, 20), EDatabaseError);  // only while closed
  dataSet.Close();
  EXPECT_EQ(dataSet.FieldCount(), 2);  // persistent fields outlive the open dataset
}

// Default fields are created on Open, one per definition, and dropped again on Close.
TEST_F(FieldAccess, DefaultFieldsLiveWhileTheDatasetIsOpen) {
  dataSet.Open();
  EXPECT_TRUE(dataSet.DefaultFields());
  EXPECT_EQ(dataSet.FieldCount(), 4);
  dataSet.Close();
  EXPECT_EQ(dataSet.FieldCount(), 0);
}

// A persistent field whose type differs from its definition, or which has no definition at all,
// makes Open throw and leaves the dataset closed.
TEST_F(FieldAccess, APersistentFieldMustMatchItsDefinition) {
  dataSet.AddField("NAAM", ftInteger);
  EXPECT_THROW(dataSet.Open(), EDatabaseError);
  EXPECT_FALSE(dataSet.Active());
  TMemoryRowsDataSet other;
  DeclareArticles(other);
  other.AddField("ONBEKEND", ftInteger);
  EXPECT_THROW(other.Open(), EDatabaseError);
}

// A copied auto-increment column holds plain integers; its declared field still binds to it.
TEST_F(FieldAccess, AnAutoIncrementFieldBindsToAnIntegerColumnButNotTheOtherWayRound) {
  // The ID column of the articles is declared as a plain integer, yet an auto-increment field
  // still binds to it.
  dataSet.AddField("ID", ftAutoInc);
  dataSet.Open();
  EXPECT_EQ(dataSet.FieldByName("ID").AsInteger(), 1);
  TMemoryRowsDataSet other;
  // The reverse is refused: a plain integer field cannot bind to an auto-increment definition.
  other.FieldDefs().Add("ID", ftAutoInc);
  other.AddField("ID", ftInteger);
  EXPECT_THROW(other.Open(), EDatabaseError);
}

// OnValidate runs before the value is kept and before OnChange. A throw from OnValidate restores
// the old value and skips OnChange, which is why no "change -1" is recorded.
TEST_F(FieldAccess, OnValidateSeesTheNewValueAndMayRefuseIt) {
  dataSet.Open();
  TField& voorraad = dataSet.FieldByName("VOORRAAD");
  std::vector<std::string> seen;
  voorraad.OnValidate = [&](TField& f) {
    seen.push_back("validate " + f.AsString());
    if (f.AsInteger() < 0) throw EDatabaseError("Voorraad kan niet negatief zijn");
  };
  voorraad.OnChange = [&](TField& f) { seen.push_back("change " + f.AsString()); };
  dataSet.Edit();
  voorraad.SetAsInteger(7);
  EXPECT_THROW(voorraad.SetAsInteger(-1), EDatabaseError);
  EXPECT_EQ(voorraad.AsInteger(), 7);
  EXPECT_EQ(seen, (std::vector<std::string>{"validate 7", "change 7", "validate -1"}));
  // Modified stays true because of the accepted assignment of 7.
  EXPECT_TRUE(dataSet.Modified());
}

// A calculated line total and a lookup of the VAT rate in another dataset.
class CalculatedFields : public DutchLocale {
 protected:
  // Rates hold VAT codes 1 (6%) and 2 (21%). Line three uses code "9", which has no rate, so its
  // lookup yields null.
  void SetUp() override {
    DutchLocale::SetUp();
    rates.SetName("TBtw");
    rates.FieldDefs().Add("CODE", ftString, 2);
    rates.FieldDefs().Add("PERCENTAGE", ftFloat);
    rates.AppendRow({std::string("1"), 6.0});
    rates.AppendRow({std::string("2"), 21.0});
    rates.Open();

    lines.SetName("TOrderlyn");
    lines.FieldDefs().Add("AANTAL", ftFloat);
    lines.FieldDefs().Add("PRIJS", ftFloat);
    lines.FieldDefs().Add("BTW", ftString, 2);
    lines.AppendRow({2.0, 1.25, std::string("1")});
    lines.AppendRow({3.0, 2.0, std::string("2")});
    lines.AppendRow({1.0, 4.0, std::string("9")});
    // Declaring the three data fields again keeps them next to the calculated field TOTAAL and the
    // lookup field TARIEF, neither of which has a definition.
    lines.AddField("AANTAL", ftFloat);
    lines.AddField("PRIJS", ftFloat);
    lines.AddField("BTW", ftString, 2);
    lines.AddField("TOTAAL", ftCurrency, 0, fkCalculated);
    TField& rate = lines.AddField("TARIEF", ftFloat, 0, fkLookup);
    // The lookup matches this dataset's BTW against CODE in rates and returns PERCENTAGE from the
    // matching row.
    rate.SetLookupDataSet(&rates);
    rate.SetKeyFields("BTW");
    rate.SetLookupKeyFields("CODE");
    rate.SetLookupResultField("PERCENTAGE");
    // The counter lets the tests see when a recalculation happens.
    lines.OnCalcFields = [this](TDataSet& d) {
      ++calculations;
      d.FieldByName("TOTAAL").SetAsFloat(d.FieldByName("AANTAL").AsFloat() * d.FieldByName("PRIJS").AsFloat());
    };
  }

  TMemoryRowsDataSet rates;
  TMemoryRowsDataSet lines;
  int calculations = 0;
};

// A link with three buffers holds all three rows at once. Each buffer keeps its own calculated and
// lookup values, for example 2 × 1,25 = € 2,50 and 3 × 2 = € 6,00.
TEST_F(CalculatedFields, AreComputedForEveryRecordAndKeptPerBuffer) {
  TDataSource source(&lines);
  TDataLink grid;
  grid.SetBufferCount(3);
  grid.SetDataSource(&source);
  lines.Open();
  ASSERT_EQ(grid.RecordCount(), 3);
  std::vector<std::string> totals, rates;
  for (int row = 0; row < grid.RecordCount(); ++row) {
    grid.SetActiveRecord(row);
    totals.push_back(lines.FieldByName("TOTAAL").DisplayText());
    rates.push_back(lines.FieldByName("TARIEF").AsString());
  }
  EXPECT_EQ(totals, (std::vector<std::string>{"€ 2,50", "€ 6,00", "€ 4,00"}));
  EXPECT_EQ(rates, (std::vector<std::string>{"6", "21", ""}));  // no rate "9"
  EXPECT_TRUE(lines.FieldByName("TARIEF").IsNull());
  // A calculated field has no field definition, so its FieldNo is 0.
  EXPECT_EQ(lines.FieldByName("TOTAAL").FieldNo(), 0);
}

TEST_F(CalculatedFields, FollowChangesWhileEditing) {
  lines.Open();
  lines.Edit();
  const int before = calculations;
  // Changing AANTAL during an edit recalculates at once: 10 × 1,25 = 12,5. Cancel then restores
  // the stored row, whose total is 2 × 1,25 = 2,5.
  lines.FieldByName("AANTAL").SetAsFloat(10);
  EXPECT_GT(calculations, before);
  EXPECT_DOUBLE_EQ(lines.FieldByName("TOTAAL").AsFloat(), 12.5);
  lines.FieldByName("BTW").SetAsString("2");
  EXPECT_DOUBLE_EQ(lines.FieldByName("TARIEF").AsFloat(), 21.0);
  EXPECT_THROW(lines.FieldByName("TARIEF").SetAsFloat(6), EDatabaseError);  // lookups are read-only
  lines.Cancel();
  EXPECT_DOUBLE_EQ(lines.FieldByName("TOTAAL").AsFloat(), 2.5);
}

// The calculation fails only on the second row (AANTAL 3). Next then throws and stays on the first
// row, and once the failure is switched off the second row is still reached and is not skipped.
TEST_F(CalculatedFields, AFailingCalculationSkipsNoRecordAfterwards) {
  lines.Open();
  bool fail = true;
  lines.OnCalcFields = [&](TDataSet& d) {
    if (fail && d.FieldByName("AANTAL").AsFloat() == 3.0) throw EDatabaseError("kapot");
  };
  EXPECT_THROW(lines.Next(), EDatabaseError);
  EXPECT_DOUBLE_EQ(lines.FieldByName("AANTAL").AsFloat(), 2.0);
  fail = false;
  lines.Next();
  EXPECT_DOUBLE_EQ(lines.FieldByName("AANTAL").AsFloat(), 3.0);
  lines.Next();
  EXPECT_DOUBLE_EQ(lines.FieldByName("AANTAL").AsFloat(), 1.0);
}

TEST_F(CalculatedFields, ANullCalculatedValueIsNull) {
  lines.OnCalcFields = [](TDataSet& d) { d.FieldByName("TOTAAL").Clear(); };
  lines.Open();
  EXPECT_TRUE(lines.FieldByName("TOTAAL").IsNull());
}

// Writing a data field from OnCalcFields throws during Open and leaves the dataset closed.
TEST_F(CalculatedFields, OnCalcFieldsMayOnlySetCalculatedFields) {
  lines.OnCalcFields = [](TDataSet& d) { d.FieldByName("AANTAL").SetAsFloat(1); };
  EXPECT_THROW(lines.Open(), EDatabaseError);
  EXPECT_FALSE(lines.Active());
}

}  // namespace
}  // namespace db
