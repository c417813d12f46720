/*
 * Checks that ShowModal runs Qt's own modal loop when no runner is in place, that runner scopes
 * nest and each gives back the one before it when it ends, and that Qt's loop is used again once
 * every scope is gone.
 */
#include "platform/ui/modal_dialog.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace ui {
namespace {

TEST(ModalDialog, RunsQtsModalLoopUnlessARunnerIsInPlace) {
  QDialog dialog;
  // The zero-delay timer fires inside exec's loop, so the dialog is already modal and visible when
  // it is accepted.
  QTimer::singleShot(0, &dialog, [&] {
    EXPECT_TRUE(dialog.isModal() && dialog.isVisible());
    dialog.accept();
  });
  EXPECT_EQ(ShowModal(dialog), QDialog::Accepted);

  std::vector<std::string> shown;
  {
    TModalRunnerScope outer([&](QDialog&) {
      shown.push_back("outer");
      return int(QDialog::Accepted);
    });
    {
      TModalRunnerScope inner([&](QDialog&) {
        shown.push_back("inner");
        return int(QDialog::Rejected);
      });
      EXPECT_EQ(ShowModal(dialog), QDialog::Rejected);
    }
    EXPECT_EQ(ShowModal(dialog), QDialog::Accepted);
  }
  // The inner runner served the first call; the second call reached the outer runner because the
  // inner scope had put it back.
  EXPECT_EQ(shown, (std::vector<std::string>{"inner", "outer"}));
  // Qt's loop again once the runners are gone.
  QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
  EXPECT_EQ(ShowModal(dialog), QDialog::Rejected);
  EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
}  // namespace ui
