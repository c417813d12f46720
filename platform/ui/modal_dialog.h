// Showing a dialog modally. The program runs Qt's modal loop; a test puts in its own runner, which
// operates the dialog (taps its buttons, closes it) and returns its result, so that a caller's
// whole path, nested dialogs included, runs without a nested event loop.
#pragma once

#include <QDialog>
#include <functional>

namespace ui {

// Shows the dialog and returns how it closed (QDialog::Accepted or QDialog::Rejected).
using TModalRunner = std::function<int(QDialog& dialog)>;

// Shows `dialog` modally through the current runner, scaled to the program's design scale.
int ShowModal(QDialog& dialog);

// Replaces the runner for the life of the object.
class TModalRunnerScope {
 public:
  explicit TModalRunnerScope(TModalRunner runner);
  ~TModalRunnerScope();
  TModalRunnerScope(const TModalRunnerScope&) = delete;
  TModalRunnerScope& operator=(const TModalRunnerScope&) = delete;

 private:
  TModalRunner previous_;
};

}  // namespace ui
