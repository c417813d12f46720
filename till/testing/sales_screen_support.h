// Shared by the sales screen's tests: the till started against a test directory, shown offscreen
// until its window is active, in the till's Dutch locale, with what the general error display
// would show captured; taps on grid panels; and an order opened the way a waiter opens it.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <string>
#include <vector>

#include "platform/db/field.h"
#include "platform/ui/error_display.h"
#include "platform/ui/record_grid.h"
#include "till/data/till_test_support.h"
#include "till/main_form.h"
#include "till/till_program.h"

namespace till::testing {

class StartedTill {
 public:
  explicit StartedTill(const TillDirectory& directory)
      : sink_([this](const std::string& message) { errors.push_back(message); }),
        program_((UseDutchLocale(), directory.ProgramPath())) {
    FrmMain->show();
    FrmMain->activateWindow();
    active = QTest::qWaitForWindowActive(FrmMain);
  }

  std::vector<std::string> errors;
  bool active = false;

 private:
  ui::TErrorSinkScope sink_;
  TTillProgram program_;
};

// The first display text of each panel that shows a record, in panel order.
inline std::vector<QString> PanelTexts(const ui::TRecordGrid& grid) {
  std::vector<QString> texts;
  for (int i = 0; i < grid.PanelCount(); ++i)
    if (grid.PanelShowsRecord(i)) texts.push_back(grid.Panel(i)->findChild<QLabel*>()->text());
  return texts;
}

inline void Tap(ui::TRecordGrid& grid, int panel) {
  ASSERT_TRUE(grid.PanelShowsRecord(panel)) << "panel " << panel;
  QTest::mouseClick(grid.Panel(panel), Qt::LeftButton);
}

// Appends an order of a zone (by ID) and leaves it current; returns its number.
inline int AddOrder(const std::string& table, int zone, bool paid = false) {
  Dm->TOrders.Append();
  Dm->TOrders.FieldByName("TAFEL").SetAsString(table);
  Dm->TOrders.FieldByName("Zones").SetAsInteger(zone);
  Dm->TOrders.FieldByName("BETAALD").SetAsBoolean(paid);
  Dm->TOrders.Post();
  return Dm->TOrders.FieldByName("NUMMER").AsInteger();
}

// The demo till with one open order at "Terras 2" (zone 2), opened by the waiter Els.
class OpenedOrder : public ::testing::Test {
 protected:
  OpenedOrder() {
    order = AddOrder("Terras 2", 2);
    Tap(*FrmMain->DBCtrlGrid4, 1);
    Tap(*FrmMain->DBCtrlGrid6, 1);
    Tap(*FrmMain->DBCtrlGrid5, 0);
  }

  TillDirectory directory;
  StartedTill till{directory};
  int order = 0;
};

}  // namespace till::testing
