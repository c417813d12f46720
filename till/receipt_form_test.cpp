#include "till/receipt_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/field.h"
#include "platform/os/locale.h"
#include "report/testing/recording_target.h"
#include "till/data/data_module.h"
#include "till/data/till_test_support.h"

namespace till {
namespace {

using rep::testing::TRecordedPage;

class Receipt : public ::testing::Test {
 protected:
  void SetUp() override {
    os::SetEngineLocale("nl_BE");
    dm.TDefault.First();
    dm.TDefault.Edit();
    dm.TDefault.FieldByName("Naam").SetAsString(shopName);
    dm.TDefault.FieldByName("Ordertext1").SetAsString("Dank");
    dm.TDefault.Post();
    dm.TOrders.Append();
    dm.TOrders.FieldByName("TAFEL").SetAsString("Tafel 7");
    dm.TOrders.FieldByName("TOTAAL").SetAsCurrency(10);
    dm.TOrders.FieldByName("BTW1").SetAsCurrency(2.1);
    dm.TOrders.FieldByName("TOTAALINCL").SetAsCurrency(12.1);
    dm.TOrders.Post();
  }

  void AddLine(const std::string& article, double quantity, double price) {
    dm.TOrderlyn.Append();
    dm.TOrderlyn.FieldByName("ARTIKEL").SetAsString(article);
    dm.TOrderlyn.FieldByName("AANTAL").SetAsFloat(quantity);
    dm.TOrderlyn.FieldByName("PRIJS").SetAsFloat(price);
    dm.TOrderlyn.FieldByName("LYNTOTAAL").SetAsCurrency(quantity * price);
    dm.TOrderlyn.Post();
  }

  std::vector<TRecordedPage> Run() {
    TFrmEtiket1 form(dm);
    rep::testing::TRecordingTarget target;
    form.RepReport1.CreateReport(target);
    setup = target.setup;
    return target.pages;
  }

  // The text's place on the page in millimetres from the paper's top left corner.
  static std::pair<double, double> Where(const TRecordedPage& page, const std::string& text) {
    const auto found = page.TextsEqualTo(text);
    EXPECT_EQ(found.size(), 1u) << text;
    if (found.empty()) return {-1, -1};
    return {found.front().x / 10, found.front().y / 10};
  }

  // As long as the field holds (35 characters), longer than the title's 48 mm box holds on one line.
  std::string shopName = "Café De Gouden Leeuw aan de Markt 7";
  testing::TillDirectory till{true};
  TDm dm{till.ProgramPath(), [] { throw; }};
  rep::TRepDocumentSetup setup;
};

TEST_F(Receipt, PrintsTheOrderLinesBetweenTheShopAndTheOrderTotals) {
  AddLine("COLA", 2, 2.5);
  AddLine("KOFFIE", 1, 2.3);
  AddLine("SOEP", 3, 4);
  const std::vector<TRecordedPage> pages = Run();
  ASSERT_EQ(pages.size(), 1u);
  const TRecordedPage& page = pages.front();
  for (const char* text : {"Btw:", "Artikel", "Aantal", "Lijntotaal", "COLA", "KOFFIE", "SOEP", "Totaal  ex btw",
                           "Totaal :", "Dank"})
    EXPECT_TRUE(page.HasText(text)) << text;
  EXPECT_EQ(page.TextsEqualTo("€").size(), 3u);
  // Narrow paper: 70 mm wide, everything inside the 10 mm margins.
  EXPECT_DOUBLE_EQ(setup.paperWidth, 700);
  for (const auto& text : page.texts) EXPECT_GE(text.x, 100) << text.text;
  // Lines follow each other below the header, the totals below the last line.
  EXPECT_LT(Where(page, "Artikel").second, Where(page, "COLA").second);
  EXPECT_LT(Where(page, "COLA").second, Where(page, "KOFFIE").second);
  EXPECT_LT(Where(page, "SOEP").second, Where(page, "Totaal :").second);
}

TEST_F(Receipt, AnOrderWithoutLinesPrintsOneEmptyDetailAndNoColumnHeader) {
  const std::vector<TRecordedPage> pages = Run();
  ASSERT_EQ(pages.size(), 1u);
  const TRecordedPage& page = pages.front();
  EXPECT_TRUE(page.HasText("Btw:"));
  EXPECT_FALSE(page.HasText("Artikel"));
  EXPECT_EQ(page.TextsEqualTo("€").size(), 1u);
  EXPECT_TRUE(page.HasText("Totaal :"));
}

TEST_F(Receipt, ALongShopNameWrapsWithinTheTitle) {
  AddLine("COLA", 1, 2.5);
  const TRecordedPage page = Run().front();
  const double vatTop = Where(page, "Btw:").second * 10;
  std::vector<std::string> nameLines;
  for (const auto& text : page.texts)
    if (text.y < vatTop && shopName.find(text.text) != std::string::npos) nameLines.push_back(text.text);
  ASSERT_GE(nameLines.size(), 2u);
  EXPECT_EQ(shopName.rfind(nameLines.back()) + nameLines.back().size(), shopName.size()) << "the name's end printed";
}

TEST_F(Receipt, RightAlignedTotalsKeepTheirRightEdge) {
  AddLine("COLA", 1, 2.5);
  const TRecordedPage page = Run().front();
  const auto found = page.TextsEqualTo(dm.TOrders.FieldByName("TOTAALINCL").DisplayText());
  ASSERT_FALSE(found.empty());
  // The text ends near 49.21 mm from the band's left edge (the band starts at the 10 mm margin).
  EXPECT_LT(found.back().x / 10, 10 + 49.21);
  EXPECT_GT(found.back().x / 10, 10 + 30);
}

}  // namespace
}  // namespace till
