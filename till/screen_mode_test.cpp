#include "till/screen_mode.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "platform/ui/design_scale.h"
#include "platform/ui/modal_dialog.h"
#include "platform/ui/record_grid.h"
#include "till/main_form.h"
#include "till/password_form.h"
#include "till/receipt_form.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

class ScreenMode : public testing::TillProgramTest {};

// The sales screen lays itself out when first shown and when the waiter comes back from the
// preview, whether or not a window manager activates it.
TEST_F(ScreenMode, TheScreenIsLaidOutWithoutActivation) {
  FrmMain->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FrmMain));
  EXPECT_TRUE(FrmMain->PnlVerkopers->isVisible());
  EXPECT_EQ(FrmMain->size(), FrmMain->screen()->availableGeometry().size());

  FrmMain->PnlVerkopers->hide();
  FrmEtiket1->RepReport1.OnPreview = [](rep::TRepReport&) {
    QWidget preview;  // a window of the till that is not modal; it closes before the call returns
    preview.show();
  };
  FrmMain->SpeedButton1Click();
  EXPECT_TRUE(FrmMain->PnlVerkopers->isVisible());
}

TEST_F(ScreenMode, FullScreenIsAskedForOnTheCommandLineOrInTheSettingsFile) {
  const std::string program = directory.ProgramPath();
  EXPECT_FALSE(FullScreenWanted({"zavro"}, program));
  EXPECT_TRUE(FullScreenWanted({"zavro", kFullScreenOption}, program));
  EXPECT_FALSE(FullScreenWanted({kFullScreenOption}, program)) << "the program's name is no option";
  {
    const auto file = std::filesystem::path(program).parent_path() / "zavro.ini";
    QSettings settings(QString::fromStdString(file.string()), QSettings::IniFormat);
    settings.setValue("Scherm/VolledigScherm", true);
  }
  EXPECT_TRUE(FullScreenWanted({"zavro"}, program));
}

// Restores the designed sizes for the tests that follow.
struct DesignScaleReset {
  ~DesignScaleReset() { ui::SetDesignScale(1); }
};

// On a 5:4 and a 16:9 touch screen the design grows by one factor until it meets the screen's
// width or height: positions, sizes and fonts alike, dialogs included, and no panel leaves it.
TEST(FullScreen, TheDesignFillsTheScreenUniformly) {
  for (const QSize screen : {QSize(1280, 1024), QSize(1920, 1080)}) {
    SCOPED_TRACE(screen.width());
    testing::TillDirectory directory;
    DesignScaleReset reset;
    TTillProgram program(directory.ProgramPath());
    const QSize design = FrmMain->DesignExtent();
    const double factor = ui::FitScale(design, screen);
    EXPECT_DOUBLE_EQ(
        std::max(design.width() * factor / screen.width(), design.height() * factor / screen.height()), 1);
    EnterFullScreen(*FrmMain, QRect(QPoint(0, 0), screen));
    FrmMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FrmMain));

    EXPECT_EQ(FrmMain->size(), screen);
    const auto scaled = [factor](int length) { return ui::Scaled(length, factor); };
    EXPECT_EQ(FrmMain->PnlVerkopers->geometry(),
              QRect(scaled(8), scaled(65), scaled(8 + 577) - scaled(8), scaled(65 + 529) - scaled(65)));
    EXPECT_EQ(FrmMain->BtnVerkoper->font().pixelSize(), scaled(16));
    EXPECT_EQ(FrmMain->DBCtrlGrid4->Panel(0)->findChild<QLabel*>()->font().pixelSize(), scaled(32));
    const QRect client = FrmMain->centralWidget()->rect();
    for (QWidget* panel : FrmMain->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      EXPECT_TRUE(client.contains(panel->geometry()))
          << panel->geometry().x() << "," << panel->geometry().y();

    QSize dialogSize;
    ui::TModalRunnerScope runner([&dialogSize](QDialog& dialog) {
      dialogSize = dialog.size();
      return int{QDialog::Rejected};
    });
    TFormPAS::Execute(*Dm, FrmMain);
    EXPECT_EQ(dialogSize, QSize(scaled(249), scaled(135)));
  }
}

}  // namespace
}  // namespace till
