// The password dialog in front of the settings screen. It accepts the password stored in the
// "Default" row (an empty one when there is no row), compared exactly; a wrong one is told, the
// field emptied, and the dialog stays open for another try. The accepted password opens the
// settings screen; when that closes, the dialog closes with OK.
#pragma once

#include <QDialog>
#include <functional>

#include "platform/ui/application.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace till {

class TDm;

class TFormPAS : public QDialog, public ui::TKeyPreview {
 public:
  explicit TFormPAS(QWidget* parent = nullptr);

  void BindData(TDm& dm);

  // Opens a fresh dialog modally, published as FormPAS while it is open; the right password opens
  // the settings screen, or runs `behind` when one is given.
  static void Execute(TDm& dm, QWidget* parent, std::function<void()> behind = nullptr);

  void FormCreate();
  void FormKeyDown(const QKeyEvent& event);
  void BitBtn2Click();

  QWidget* Panel1;
  QPushButton* BitBtn2;  // confirm
  QPushButton* BitBtn1;  // cancel
  QLabel* Label1;
  QLineEdit* Edit1;

 protected:
  void PreviewKeyPress(const QKeyEvent& event) override { FormKeyDown(event); }

 private:
  TDm* dm_ = nullptr;
  std::function<void()> behind_;
};

}  // namespace till
