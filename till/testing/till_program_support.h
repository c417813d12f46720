// Shared by the tests of the till's screens: the program started over a demo database, nothing
// shown, with what the general error display would show captured; and a way to drive dialogs that
// open modally.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "platform/ui/error_display.h"
#include "platform/ui/modal_dialog.h"
#include "till/data/till_test_support.h"
#include "till/till_program.h"

namespace till::testing {

class TillProgramTest : public ::testing::Test {
 protected:
  TillDirectory directory;
  std::vector<std::string> errors;
  ui::TErrorSinkScope errorSink{[this](const std::string& message) { errors.push_back(message); }};
  TTillProgram program{directory.ProgramPath()};
  TDm& dm = *Dm;
};

// Runs every modal dialog through `operate`, which works the shown dialog and closes it; the
// dialog's result is what the modal call returns.
template <typename Operate>
ui::TModalRunnerScope OperateDialogs(Operate operate) {
  return ui::TModalRunnerScope([operate](QDialog& dialog) {
    dialog.show();
    operate(dialog);
    return dialog.result();
  });
}

// The button of `parent` (or its children) with this caption.
inline QPushButton* Button(const QWidget& parent, const QString& caption) {
  for (QPushButton* button : parent.findChildren<QPushButton*>())
    if (button->text() == caption) return button;
  ADD_FAILURE() << "no button " << caption.toStdString();
  return nullptr;
}

inline void Tap(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton);
}

}  // namespace till::testing
