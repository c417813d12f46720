#include "till/receipt_form.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/field.h"
#include "platform/os/locale.h"
#include "report/testing/recording_target.h"
#include "till/data/data_module.h"
#include "till/data/till_test_support.h"
#include "till/receipt_duplicate.h"
#include "till/settlement.h"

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

  void AddLine(const std::string& article, double quantity, double price, const char* vatCode = nullptr) {
    dm.TOrderlyn.Append();
    if (vatCode) dm.TOrderlyn.FieldByName("BTW").SetAsString(vatCode);
    dm.TOrderlyn.FieldByName("ARTIKEL").SetAsString(article);
    dm.TOrderlyn.FieldByName("AANTAL").SetAsFloat(quantity);
    dm.TOrderlyn.FieldByName("PRIJS").SetAsFloat(price);
    dm.TOrderlyn.FieldByName("LYNTOTAAL").SetAsCurrency(quantity * price);
    dm.TOrderlyn.Post();
  }

  // The receipt as the form lays it out at creation (no extras), or with the stored options.
  std::vector<TRecordedPage> Run(bool withOptions = false) {
    TFrmEtiket1 form(dm);
    if (withOptions) form.Build(dm.TOrderlyn, form.CurrentOrderExtras());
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

// A closing text longer than its design box is printed whole, wrapped within the paper and grown
// around the box's centre; a long first text pushes the second down.
TEST_F(Receipt, ClosingTextsWrapAroundTheirCentre) {
  const double shortLeft = Where(Run().front(), "Dank").first;
  EXPECT_LT(shortLeft, 10 + 14.82 + 16.40 / 2);
  const std::string second = "Alle prijzen inclusief btw, bediening en fooi inbegrepen";
  dm.TDefault.Edit();
  dm.TDefault.FieldByName("Ordertext1").SetAsString("Bedankt en tot ziens en tot de volgende keer!");
  dm.TDefault.FieldByName("Ordertext2").SetAsString(second);
  dm.TDefault.Post();
  const TRecordedPage page = Run().front();
  // The texts below the totals, line by line, top down.
  std::vector<rep::testing::TRecordedText> closing;
  const double totalTop = Where(page, "Totaal :").second * 10;
  for (const auto& text : page.texts)
    if (text.y > totalTop + 10) closing.push_back(text);
  std::string printed;
  for (size_t i = 0; i < closing.size(); ++i) {
    printed += (i == 0 ? "" : " ") + closing[i].text;
    if (i > 0) {
      EXPECT_GT(closing[i].y, closing[i - 1].y) << closing[i].text;
    }
    EXPECT_GE(closing[i].x, 100) << closing[i].text;
  }
  // A wrapped line keeps the blank it broke at.
  for (size_t blanks; (blanks = printed.find("  ")) != std::string::npos;) printed.erase(blanks, 1);
  EXPECT_EQ(printed, "Bedankt en tot ziens en tot de volgende keer! " + second);
  ASSERT_GE(closing.size(), 4u);
  EXPECT_LT(closing.front().x / 10, shortLeft) << "a longer text grows to both sides";
}

// With the options on, the receipt names when, where, by whom and which ticket, and the VAT per
// rate: codes of one rate summed whether they include VAT or not, each figure in cents (the VAT
// and the amount including it rounded half to even, the amount excluding VAT their difference).
TEST_F(Receipt, OptionsAddTheOrdersParticularsAndTheVatPerRate) {
  dm.Tverkopers.First();
  AddLine("PILS", 4, 2.5, "21");       // 10,00 including 21 %
  AddLine("CHIPS", 1, 10, "06");       // 10,00 excluding 6 %: VAT 0,60
  AddLine("SPAGHETTI", 1, 12.1, "12");  // 12,10 including 12 %
  AddLine("LEEGGOED", 1, 0.10, "00");
  const std::vector<TRecordedPage> pages = Run(true);
  ASSERT_EQ(pages.size(), 1u);
  const TRecordedPage& page = pages.front();
  const std::string number = dm.TOrders.FieldByName("NUMMER").AsString();
  for (const std::string& text : std::vector<std::string>{"Tafel: Tafel 7", "Ober: " + dm.Tverkopers.FieldByName("Naam").AsString(),
                                 "Ticket: " + number, "Btw", "Excl.", "Incl."})
    EXPECT_TRUE(page.HasText(text)) << text;
  EXPECT_FALSE(page.HasText("DUPLICAAT"));
  EXPECT_LT(Where(page, "Tafel: Tafel 7").second, Where(page, "Artikel").second);
  const auto rowOf = [&page](const std::string& rate) {
    const double top = page.TextsEqualTo(rate).front().y;
    std::vector<std::string> row;
    for (const auto& text : page.texts)
      if (text.y == top && text.text != rate) row.push_back(text.text);
    return row;
  };
  EXPECT_EQ(rowOf("21%"), (std::vector<std::string>{"8,26", "1,74", "10,00"}));
  EXPECT_EQ(rowOf("12%"), (std::vector<std::string>{"10,80", "1,30", "12,10"}));
  EXPECT_EQ(rowOf("6%"), (std::vector<std::string>{"10,00", "0,60", "10,60"}));
  EXPECT_EQ(rowOf("0%"), (std::vector<std::string>{"0,10", "0,00", "0,10"}));
  EXPECT_LT(Where(page, "Totaal :").second, Where(page, "21%").second);
  EXPECT_LT(Where(page, "0%").second, Where(page, "Dank").second);
}

// A settled order's receipt again, from history: its lines, its stored totals, the time and
// waiter of its settlement, marked "DUPLICAAT"; afterwards the current order is as it was.
TEST_F(Receipt, ASettledOrdersDuplicateComesFromHistory) {
  dm.Tverkopers.First();
  const std::string waiter = dm.Tverkopers.FieldByName("Naam").AsString();
  AddLine("PILS", 4, 2.5, "21");
  AddLine("SOEP", 1, 6, "12");
  const int number = dm.TOrders.FieldByName("NUMMER").AsInteger();
  SettleCurrentOrder(dm, [](const std::string&) { return true; });
  dm.TOrders.Append();
  dm.TOrders.FieldByName("TAFEL").SetAsString("Tafel 2");
  dm.TOrders.Post();
  TFrmEtiket1 form(dm);
  {
    TDuplicateReceipt duplicate(dm, form, number);
    rep::testing::TRecordingTarget target;
    form.RepReport1.CreateReport(target);
    const TRecordedPage& page = target.pages.front();
    for (const std::string& text : std::vector<std::string>{"DUPLICAAT", "Tafel: Tafel 7", "Ober: " + waiter,
                                                            "Ticket: " + std::to_string(number), "PILS", "SOEP", "21%",
                                                            "12%"})
      EXPECT_TRUE(page.HasText(text)) << text;
    EXPECT_TRUE(page.HasText(dm.TOrders.FieldByName("TOTAALINCL").DisplayText()));
    EXPECT_EQ(dm.TOrders.FieldByName("NUMMER").AsInteger(), number);
  }
  EXPECT_EQ(dm.TOrders.FieldByName("TAFEL").AsString(), "Tafel 2");
  EXPECT_THROW(TDuplicateReceipt(dm, form, 999999), std::runtime_error);
  EXPECT_EQ(dm.TOrders.FieldByName("TAFEL").AsString(), "Tafel 2");
}

// The receipt written to a PDF file without a window: one page of the receipt's 70 x 297 mm paper.
TEST_F(Receipt, AReceiptIsWrittenAsAPdfOfItsPaper) {
  AddLine("COLA", 2, 2.5, "21");
  const std::string file = till.DatabaseFile() + ".pdf";
  TFrmEtiket1(dm).WritePdf(file);
  std::ifstream stream(file, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  const size_t box = pdf.find("/MediaBox");
  ASSERT_NE(box, std::string::npos);
  // 70 x 297 mm is 198.4 x 841.9 points; the writer keeps whole points.
  double width = 0, height = 0;
  ASSERT_EQ(std::sscanf(pdf.c_str() + box, "/MediaBox [0 0 %lf %lf", &width, &height), 2);
  EXPECT_NEAR(width, 70 / 25.4 * 72, 1);
  EXPECT_NEAR(height, 297 / 25.4 * 72, 1);
  size_t pages = 0;
  for (size_t at = 0; (at = pdf.find("/Type /Page", at)) != std::string::npos; ++at)
    if (pdf[at + 11] != 's') ++pages;  // not the page tree
  EXPECT_EQ(pages, 1u);
}

}  // namespace
}  // namespace till
