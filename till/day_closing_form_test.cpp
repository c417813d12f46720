/*
 * Tests the day-closing dialog over the demo data after one settled order. The fixture replaces
 * ShowReport with a recorder that renders each report into a TRecordingTarget and keeps its texts
 * and paper width, and RecordedMessages collects and answers the confirmation questions. The
 * single test runs an X report, a declined then accepted Z, a refused second Z and an A4 duplicate
 * in that order; each step relies on the state the step before it left.
 */
#include "till/day_closing_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

#include "report/report.h"
#include "report/testing/recording_target.h"
#include "till/new_order.h"
#include "till/settlement.h"
#include "till/testing/recorded_messages.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

// The day-closing screen over the demo data with one settled table; what it would show is recorded.
class DayClosingScreen : public testing::TillProgramTest {
 protected:
  DayClosingScreen() {
    CreateOrder(dm, "Tafel 4");
    SettleCurrentOrder(dm, [](const std::string&) { return true; });
    // Each rendered report replaces the previously recorded texts, so Shows only ever looks at the
    // latest report.
    screen.ShowReport = [this](rep::TRepReport& report) {
      rep::testing::TRecordingTarget target;
      report.CreateReport(target);
      shown.clear();
      for (const auto& page : target.pages)
        for (const auto& text : page.texts) shown.push_back(text.text);
      paperWidth = target.setup.paperWidth;
    };
  }
  bool Shows(const std::string& text) const { return std::find(shown.begin(), shown.end(), text) != shown.end(); }

  testing::RecordedMessages messages;
  TFrmDagafsluiting screen{dm};
  std::vector<std::string> shown;
  double paperWidth = 0;
};

TEST_F(DayClosingScreen, XShowsZClosesAndAStoredZPrintsAgain) {
  EXPECT_FALSE(screen.BtnDuplicaat->isEnabled());
  testing::Tap(screen.BtnX);
  EXPECT_TRUE(Shows("X-rapport"));
  EXPECT_TRUE(Shows("Afgerekend"));
  // 700 is the paper width without A4; with CbA4 checked it becomes 2100.
  EXPECT_DOUBLE_EQ(paperWidth, 700);

  testing::Tap(screen.BtnZ);  // declined: nothing happens
  // The question is recorded even though it is declined, because answer is still false at this
  // point.
  EXPECT_EQ(messages.asked.size(), 1u);
  EXPECT_EQ(LastClosing(dm).first, 0);
  messages.answer = true;
  testing::Tap(screen.BtnZ);
  EXPECT_TRUE(Shows("Z-rapport 1"));
  EXPECT_EQ(LastClosing(dm).first, 1);
  EXPECT_TRUE(screen.BtnDuplicaat->isEnabled());

  shown.clear();
  // The list is cleared first, so an empty list afterwards proves that no report was produced; the
  // refusal reaches the errors collected by TillProgramTest instead.
  testing::Tap(screen.BtnZ);  // nothing settled since: refused with the reason
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(errors, std::vector<std::string>{"Er is niets afgerekend sinds Z 1"});

  screen.CbA4->setChecked(true);
  testing::Tap(screen.BtnDuplicaat);
  EXPECT_TRUE(Shows("Z-rapport 1"));
  EXPECT_TRUE(Shows("DUPLICAAT"));
  EXPECT_DOUBLE_EQ(paperWidth, 2100);
}

}  // namespace
}  // namespace till
