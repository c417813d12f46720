/*
 * Checks FormatNumberMask against a table of values and masks, then checks FieldText for each kind
 * of field. The FieldText cases run with and without a mask and cover a null pointer, a cleared
 * value and an open dataset with no rows. The fixture sets the engine locale to nl_BE for each
 * test, so expected texts use the comma as decimal separator and the dot to group thousands, and
 * restores the old locale afterwards.
 */
#include "report/field_text.h"

#include <gtest/gtest.h>

#include "platform/db/field.h"
#include "platform/db/memory_rows_dataset.h"
#include "platform/os/locale.h"
#include "report/number_mask.h"

namespace rep {
namespace {

class RepFieldText : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLocale_ = os::EngineLocale().Name();
    os::SetEngineLocale("nl_BE");
  }
  void TearDown() override { os::SetEngineLocale(savedLocale_); }

 private:
  std::string savedLocale_;
};

TEST_F(RepFieldText, NumberMasks) {
  struct Case {
    double value;
    const char* mask;
    const char* text;
  };
  const Case cases[] = {
      {1234.5, "#,##0.00", "1.234,50"},
      {1234567.891, "#,##0.00", "1.234.567,89"},
      {0.5, "#,##0.00", "0,50"},
      {0.5, "#.##", ",5"},
      {-3.25, "0.0", "-3,2"},  // an exact half rounds to even, as the till rounds money
      {-3.26, "0.0", "-3,3"},
      {-3.25, "0.00;(0.00)", "(3,25)"},
      {0, "0.00;-0.00;\"nul\"", "nul"},
      {42, "000", "042"},
      {7, "\"EUR \"0.00", "EUR 7,00"},
      {1.5, "0.###", "1,5"},
      {12345, "0.00E+00", "1,23E+04"},
      {0.00012, "0.0E-0", "1,2E-4"},
      {-0.001, "0.00", "0,00"},  // no sign on a value that shows as zero
  };
  // The value and mask are streamed into the failure message so a failing row of the table can be
  // found.
  for (const Case& c : cases) EXPECT_EQ(FormatNumberMask(c.value, c.mask), c.text) << c.value << " " << c.mask;
}

TEST_F(RepFieldText, FieldValuesWithAndWithoutMask) {
  db::TMemoryRowsDataSet lines;
  lines.FieldDefs().Add("NAAM", db::ftString, 20);
  lines.FieldDefs().Add("PRIJS", db::ftCurrency);
  lines.FieldDefs().Add("AANTAL", db::ftInteger);
  lines.FieldDefs().Add("DATUM", db::ftDateTime);
  lines.FieldDefs().Add("NOTA", db::ftMemo);
  // 2024-03-05 14:30
  lines.AppendRow({std::string("Koffie"), db::Currency{2.5}, int32_t{1234}, db::DateTime{45356 + 14.5 / 24},
                   std::string("regel 1\r\nregel 2")});
  const db::TField* none = nullptr;
  // A null pointer gives an empty text before any dataset is looked at.
  EXPECT_EQ(FieldText(none, ""), "");

  lines.Open();
  const auto text = [&lines](const char* field, const char* mask) { return FieldText(lines.FindField(field), mask); };
  EXPECT_EQ(text("NAAM", "0.00"), "Koffie");  // a mask does not apply to strings
  // Without a mask the result is the field's own display text, so the test compares against that
  // rather than a fixed string.
  EXPECT_EQ(text("PRIJS", ""), lines.FieldByName("PRIJS").DisplayText());
  EXPECT_EQ(text("PRIJS", "0.00"), "2,50");
  EXPECT_EQ(text("AANTAL", "#,##0"), "1.234");
  EXPECT_EQ(text("DATUM", "dd/mm/yyyy hh24:nn"), "05/03/2024 14:30");
  EXPECT_EQ(text("NOTA", ""), "regel 1\r\nregel 2");

  db::TField* date = lines.FindField("DATUM");
  // Clearing the value needs the dataset in edit mode; Cancel then restores the row.
  lines.Edit();
  date->Clear();
  // A null value skips the date mask and takes the display text, which is empty here.
  EXPECT_EQ(FieldText(date, "dd/mm/yyyy"), "");
  lines.Cancel();
}

TEST_F(RepFieldText, AnEmptyDatasetReadsEmpty) {
  db::TMemoryRowsDataSet lines;
  lines.FieldDefs().Add("NAAM", db::ftString, 20);
  // Opened with no rows appended, so FieldText stops at the empty-dataset check.
  lines.Open();
  EXPECT_EQ(FieldText(lines.FindField("NAAM"), ""), "");
}

}  // namespace
}  // namespace rep
