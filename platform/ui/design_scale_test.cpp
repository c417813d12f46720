#include "platform/ui/design_scale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/ui/modal_dialog.h"
#include "platform/ui/record_grid.h"

namespace ui {
namespace {

QFont PixelFont(int pixels) {
  QFont font;
  font.setPixelSize(pixels);
  return font;
}

TEST(DesignScale, TheLargestFactorThatFitsBothDirections) {
  const struct {
    QSize design, screen;
    double factor;
  } cases[] = {{{1000, 600}, {1280, 1024}, 1.28},
               {{1000, 600}, {1920, 1080}, 1.8},
               {{1000, 600}, {800, 600}, 0.8},
               {{1000, 600}, {1000, 600}, 1}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(FitScale(c.design, c.screen), c.factor);
}

// A window drawn at 1.5 times its design: edges scale so that neighbours stay neighbours, fonts
// set on a widget and fixed sizes scale, what a layout places is left to the layout, and a
// record grid scales the fonts of the panels it makes.
TEST(DesignScale, AWindowScalesItsWidgetsEdgesAndFonts) {
  QWidget window;
  window.resize(200, 100);
  auto* left = new QWidget(&window);
  left->setGeometry(0, 1, 11, 11);
  auto* right = new QWidget(&window);
  right->setGeometry(11, 1, 11, 11);
  auto* label = new QLabel("Obers", right);
  label->setFont(PixelFont(11));
  auto* plain = new QLabel("NIEUW", right);
  auto* fixed = new QWidget(&window);
  fixed->setFixedSize(30, 20);
  auto* box = new QWidget(&window);
  auto* laidOut = new QLabel("tekst", box);
  (new QVBoxLayout(box))->addWidget(laidOut);
  laidOut->setGeometry(3, 3, 10, 10);
  auto* grid = new TRecordGrid(&window);
  grid->AddPanelField({"NAAM", PixelFont(20)});

  ScaleWindow(window, 1.5);
  EXPECT_EQ(window.size(), QSize(300, 150));
  EXPECT_EQ(left->geometry(), QRect(0, 2, 17, 16));  // edges 0..11 and 1..12 become 0..17 and 2..18
  EXPECT_EQ(right->geometry(), QRect(17, 2, 16, 16));
  EXPECT_EQ(label->font().pixelSize(), 17);
  EXPECT_FALSE(plain->testAttribute(Qt::WA_SetFont)) << "an inherited font stays inherited";
  EXPECT_EQ(fixed->minimumSize(), QSize(45, 30));
  EXPECT_EQ(fixed->maximumSize(), QSize(45, 30));
  EXPECT_EQ(laidOut->geometry(), QRect(3, 3, 10, 10));
  EXPECT_EQ(grid->Panel(0)->findChild<QLabel*>()->font().pixelSize(), 30);
}

// The program's factor reaches each dialog once, when first shown, and the application's font.
TEST(DesignScale, DialogsTakeTheProgramsFactorOnce) {
  const QFont designed = QApplication::font();
  std::vector<QSize> shown;
  TModalRunnerScope runner([&shown](QDialog& dialog) {
    shown.push_back(dialog.size());
    return int{QDialog::Accepted};
  });
  QDialog dialog;
  dialog.resize(100, 50);
  SetDesignScale(2);
  EXPECT_EQ(Scaled(500), 1000);
  EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), designed.pointSizeF() * 2);
  ShowModal(dialog);
  ShowModal(dialog);
  SetDesignScale(1);
  EXPECT_EQ(shown, (std::vector<QSize>{{200, 100}, {200, 100}}));
  EXPECT_EQ(QApplication::font(), designed);
}

}  // namespace
}  // namespace ui
