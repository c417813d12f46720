/*
 * Checks the unit factors, the order of page and band values, and the paper dimensions that
 * orientation gives.
 */
#include "report/units.h"

#include <gtest/gtest.h>

#include "report/page.h"
#include "report/report.h"

namespace rep {
namespace {

TEST(RepUnits, ConvertOneUnitToNativeTenthsOfAMillimetre) {
  struct Case {
    TRepUnits units;
    TRepAxis axis;
    TRepUnitContext context;
    double native;
  };
  // Pixels scale inversely with both resolution and zoom: 120 dpi at 50% gives 254 / 120 × 2.
  const Case cases[] = {
      {TRepUnits::MM, TRepAxis::Horizontal, {}, 10},
      {TRepUnits::Inches, TRepAxis::Vertical, {}, 254},
      {TRepUnits::Native, TRepAxis::Vertical, {}, 1},
      {TRepUnits::Pixels, TRepAxis::Horizontal, {96, 100, 10}, 254.0 / 96},
      {TRepUnits::Pixels, TRepAxis::Horizontal, {96, 200, 10}, 254.0 / 96 / 2},
      {TRepUnits::Pixels, TRepAxis::Vertical, {120, 50, 10}, 254.0 / 120 * 2},
      {TRepUnits::Characters, TRepAxis::Horizontal, {96, 100, 10}, 800 / 25.4},
      {TRepUnits::Characters, TRepAxis::Vertical, {96, 100, 10}, 1453 / 25.4},
      {TRepUnits::Characters, TRepAxis::Vertical, {96, 100, -10}, 1453 / 25.4},  // size taken as positive
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(NativePerUnit(c.units, c.axis, c.context), c.native) << static_cast<int>(c.units);
    EXPECT_DOUBLE_EQ(ToNative(3, c.units, c.axis, c.context), 3 * c.native);
    // A round trip through the same unit must return the value, up to rounding.
    EXPECT_NEAR(FromNative(ToNative(7.25, c.units, c.axis, c.context), c.units, c.axis, c.context), 7.25, 1e-12);
  }
}

TEST(RepUnits, PageLengthsAreStoredNativeInTheirFixedOrderAndShownInTheReportUnits) {
  TRepReport report;
  report.SetUnits(TRepUnits::MM);
  TRepPage& page = report.Page();
  page.SetPaperSize(TRepPaperSize::Custom);
  // The slots shown here are length 2970 at index 1, width 700 at index 3 and left margin at index
  // 4. With MM selected, Width reads 70 and Length 297.
  page.SetValues({100, 2970, 100, 700, 100, 100, 0});
  EXPECT_DOUBLE_EQ(page.Width(), 70);
  EXPECT_DOUBLE_EQ(page.Length(), 297);
  EXPECT_DOUBLE_EQ(page.TopMargin(), 10);
  page.SetLeftMargin(12.5);
  // 12.5 mm written through the MM view is stored as 125 in the left-margin slot.
  EXPECT_EQ(page.Values(), (std::vector<double>{100, 2970, 100, 700, 125, 100, 0}));
  report.SetUnits(TRepUnits::Inches);
  EXPECT_DOUBLE_EQ(page.Length(), 2970 / 254.0);
  // A value list of the wrong length is rejected.
  EXPECT_THROW(page.SetValues({100, 2970}), std::invalid_argument);

  TRepBand& band = report.AddBand(rbDetail);
  report.SetUnits(TRepUnits::MM);
  band.Size().SetHeight(8.47);
  // 8.47 mm is held as 84.7 native units, the first of the band's values.
  EXPECT_DOUBLE_EQ(band.Size().Values()[0], 84.7);
}

TEST(RepUnits, StandardPaperSwapsInLandscapeWhileCustomKeepsItsOwnDimensions) {
  TRepPage page;
  page.SetPaperSize(TRepPaperSize::A4);
  page.SetOrientation(poLandscape);
  // A standard paper gives its long side as width in landscape.
  EXPECT_EQ(page.PaperWidth(), 2970);
  EXPECT_EQ(page.PaperLength(), 2100);
  page.SetPaperSize(TRepPaperSize::Custom);
  page.SetWidth(700);
  page.SetLength(2970);
  // Orientation is still landscape, yet custom paper reports the width and length as set.
  EXPECT_EQ(page.PaperWidth(), 700);
  EXPECT_EQ(page.PaperLength(), 2970);
}

}  // namespace
}  // namespace rep
