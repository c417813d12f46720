#include "till/payment_methods_form.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <memory>
#include <vector>

#include "platform/ui/db_grid.h"
#include "till/data/own_tables.h"
#include "till/data/payments.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

using PaymentMethodsList = testing::TillProgramTest;

// A file without the list gains it when the list is opened; "Contant en Kaart" fills it, and the
// grid shows what was added.
TEST_F(PaymentMethodsList, CashAndCardAreAddedToAFileWithoutTheList) {
  {
    const std::unique_ptr<dud::TDUDTable> list = OpenOwnTable(dm, "TBetaalwijzen");
    list->Close();
    list->DeleteTable();
  }
  ASSERT_FALSE(dm.DUDDatabase1.TableExists("BETAALWIJZEN"));
  QString shown;
  const auto runner = testing::OperateDialogs([&shown](QDialog& opened) {
    auto& dialog = dynamic_cast<TFrmBetaalwijzen&>(opened);
    EXPECT_EQ(dialog.windowTitle(), "Betaalwijzen");
    testing::Tap(dialog.BtnStandaard);
    shown = dialog.Grid->CellText(0, 1) + " " + dialog.Grid->CellText(1, 1);
    testing::Tap(dialog.BtnOK);
  });
  TFrmBetaalwijzen::Execute(dm, nullptr);
  EXPECT_EQ(shown, "Contant Kaart");
  const std::vector<TPaymentMethod> methods = ReadPaymentMethods(dm);
  ASSERT_EQ(methods.size(), 2u);
  EXPECT_TRUE(methods[0].cash);
  EXPECT_FALSE(methods[1].cash);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace till
