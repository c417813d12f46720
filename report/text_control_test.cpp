/*
 * Prints small reports with labels and checks where their text, frame strips and fills land. The
 * fixture builds one title band on a margin-less A4 page. AddLabel puts a label on that band.
 * Print runs the whole report into a new TRecordingTarget and returns the first recorded page.
 * Expected positions are computed with the same TRepTextMetrics measure at zoom 100, so the tests
 * need no fixed font sizes.
 */
#include <gtest/gtest.h>

#include "report/report.h"
#include "report/testing/recording_target.h"
#include "report/text_control.h"
#include "report/text_metrics.h"

namespace rep {
namespace {

using testing::TRecordedPage;
using testing::TRecordingTarget;

// One title band of 100 native units at the top left corner of an A4 page without margins,
// printed without a dataset.
class TextControl : public ::testing::Test {
 protected:
  TextControl() : band(report.AddBand(rbTitle)) {
    // Native units make the numbers given to sizes and compared with recorded positions plain
    // tenths of a millimetre, with no conversion in between.
    report.SetUnits(TRepUnits::Native);
    // Without this the title band would not print, because the report has no dataset.
    report.SetPrintIfEmpty(true);
    // A4 in native units: 2970 long, 2100 wide. All other values are zero, so there are no margins
    // and the band sits at the page's top left corner.
    report.Page().SetValues({0, 2970, 0, 2100, 0, 0, 0});
    band.Size().SetHeight(100);
  }

  // `values` are height, left, top and width. For example {45, 100, 10, 200} comes back as the
  // rectangle {100, 10, 200, 45} in the frame test.
  TRepLabel& AddLabel(const std::string& caption, std::vector<double> values) {
    TRepLabel& label = band.AddControl<TRepLabel>();
    label.SetCaption(caption);
    label.Size().SetValues(values);
    return label;
  }

  // Each call starts a fresh target at the given resolution, so pages from an earlier print never
  // mix in. The frame test varies the resolution to change how many pixels a point covers.
  const TRecordedPage& Print(double pixelsPerInch = 96) {
    target = TRecordingTarget(pixelsPerInch);
    report.CreateReport(target);
    return target.pages.at(0);
  }

  double Width(const std::string& text) const { return TRepTextMetrics(report.Font(), 100).Width(text); }

  TRepReport report;
  TRepBand& band;
  TRecordingTarget target;
};

TEST_F(TextControl, ARightAlignedAutoSizedTextKeepsItsRightEdge) {
  // Left 300 plus width 200 puts the right edge at 500. The caption changes per case below.
  TRepLabel& total = AddLabel("", {45, 300, 10, 200});  // right edge at 500
  total.SetAlignment(taRightJustify);
  total.SetAutoSize(true);
  // Each amount prints with a different width, and AutoSize refits the control each time. For
  // example, the text must start at 500 − Width(amount), and the control's own left plus width
  // must still end at 500.
  for (const std::string amount : {"1,50", "1.234,50", "12,00"}) {
    total.SetCaption(amount);
    const auto& page = Print();
    ASSERT_EQ(page.texts.size(), 1u);
    EXPECT_NEAR(page.texts[0].x + Width(amount), 500, 1e-6) << amount;
    EXPECT_NEAR(total.Size().NativeLeft() + total.Size().NativeWidth(), 500, 1e-6);
    EXPECT_NEAR(total.Size().NativeWidth(), Width(amount), 1e-6);
  }

  // A centred one keeps its centre; a left-aligned one its left edge.
  TRepLabel& centred = AddLabel("Bedankt", {45, 400, 60, 400});  // centre at 600
  // Left 400 plus half of width 400 puts the centre at 600, so the printed text must start at 600
  // − Width("Bedankt") / 2.
  centred.SetAlignment(taCenter);
  centred.SetAutoSize(true);
  // A width of 10 is far narrower than the caption. AutoSize grows it from the fixed left edge at
  // 50, and its height to at least one text line.
  TRepLabel& left = AddLabel("Tafel 12", {45, 50, 60, 10});
  left.SetAutoSize(true);
  const auto& page = Print();
  EXPECT_NEAR(page.TextsEqualTo("Bedankt")[0].x + Width("Bedankt") / 2, 600, 1e-6);
  EXPECT_NEAR(page.TextsEqualTo("Tafel 12")[0].x, 50, 1e-6);
  EXPECT_GE(left.Size().NativeHeight(), TRepTextMetrics(report.Font(), 100).LineHeight());
}

TEST_F(TextControl, WithoutAutoStretchOnlyTheLinesThatFitPrint) {
  const double lineHeight = TRepTextMetrics(report.Font(), 100).LineHeight();
  // One unit more than a line height fits one line but not two. A width just over "twee " breaks
  // each word onto its own line, and the first line keeps its trailing space.
  TRepLabel& label = AddLabel("een twee drie", {lineHeight + 1, 0, 0, Width("twee ") + 1});
  const auto& page = Print();
  ASSERT_EQ(page.texts.size(), 1u);
  EXPECT_EQ(page.texts[0].text, "een ");

  // With AutoStretch the band grows for the other two lines.
  label.SetAutoStretch(true);
  const auto& grown = Print();
  ASSERT_EQ(grown.texts.size(), 3u);
  // The control and band both start at top 0, so the third line lies two line heights down.
  EXPECT_NEAR(grown.texts[2].y, 2 * lineHeight, 1e-6);
  EXPECT_EQ(grown.texts[2].text, "drie");
}

TEST_F(TextControl, FrameStripsAreWholePixelsAndAFrameOfWidthZeroDrawsNothing) {
  TRepLabel& label = AddLabel("x", {45, 100, 10, 200});
  label.Frame().SetDrawAll(true);
  struct Case {
    double points;
    double pixelsPerInch;
    std::size_t strips;
    int pixels;
  };
  // The fields are points, resolution, expected strips and expected strip pixels. 1 point at 600
  // dpi is about 8.33 pixels and records 8; 2.5 at 300 is about 10.42 and records 10. 0.1 at 96
  // and −1 at 600 each still give 1 pixel, and 0 gives no strips. With DrawAll, each nonzero width
  // gives one strip per side.
  const Case cases[] = {
      {0, 96, 0, 0}, {1, 96, 4, 1}, {0.1, 96, 4, 1}, {-1, 600, 4, 1}, {1, 600, 4, 8}, {2.5, 300, 4, 10},
  };
  for (const Case& c : cases) {
    label.Frame().SetWidth(c.points);
    const auto& page = Print(c.pixelsPerInch);
    ASSERT_EQ(page.strips.size(), c.strips) << c.points;
    for (const auto& strip : page.strips) EXPECT_EQ(strip.pixels, c.pixels) << c.points;
  }

  // A drawn left side moves the text right by its width, a drawn top side down.
  label.Frame().SetWidth(1);
  label.Frame().SetStyle(psDot);  // prints solid all the same
  const auto& page = Print(600);
  // 8 pixels at 600 dpi are 8 × 254 / 600 ≈ 3.39 native units, added to the left of 100 and the
  // top of 10.
  EXPECT_NEAR(page.texts[0].x, 100 + 8 * 254.0 / 600, 1e-6);
  EXPECT_NEAR(page.texts[0].y, 10 + 8 * 254.0 / 600, 1e-6);
  // The first strip covers the control's whole rectangle as given to AddLabel.
  EXPECT_EQ(page.strips[0].rect, (TRepRect{100, 10, 200, 45}));
}

TEST_F(TextControl, FillsUnlessTransparentAndSkipsDisabledControls) {
  TRepLabel& label = AddLabel("Koffie", {45, 100, 10, 200});
  label.SetColor(Qt::yellow);
  // Its caption must not appear on the page at all.
  AddLabel("uit", {45, 100, 60, 200}).SetEnabled(false);
  // The handler changes the text just before it prints, so the page shows the changed text and not
  // the caption.
  label.OnPrint = [](TRepTextControl&, std::string& text) { text += " groot"; };
  const auto& page = Print();
  EXPECT_TRUE(page.HasText("Koffie groot"));
  EXPECT_FALSE(page.HasText("uit"));
  // Fills are recorded as pairs whose second member is the colour. The label's background must be
  // the only yellow fill.
  const auto yellow = std::count_if(page.fills.begin(), page.fills.end(),
                                    [](const auto& fill) { return fill.second == QColor(Qt::yellow); });
  EXPECT_EQ(yellow, 1);

  // The same label, now transparent, must leave no yellow fill.
  label.SetTransparent(true);
  const auto& clear = Print();
  EXPECT_EQ(std::count_if(clear.fills.begin(), clear.fills.end(),
                          [](const auto& fill) { return fill.second == QColor(Qt::yellow); }),
            0);
}

}  // namespace
}  // namespace rep
