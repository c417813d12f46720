// Shared by the sales screen's tests: the till started against a test directory, shown offscreen
// until its window is active, in the till's Dutch locale, with what the general error display
// would show captured.
#pragma once

#include <QLabel>
#include <QTest>
#include <string>
#include <vector>

#include "platform/ui/error_display.h"
#include "platform/ui/record_grid.h"
#include "till/data/till_test_support.h"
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

}  // namespace till::testing
