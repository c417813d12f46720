#include "till/merge_form.h"

#include <QScreen>

#include "platform/ui/record_grid.h"

namespace till {
namespace {

constexpr int kColumns = 4;
constexpr int kRows = 4;
constexpr QSize kPanel(172, 113);

}  // namespace

TFrmSamenvoegen::TFrmSamenvoegen(QWidget* parent) : QWidget(parent), DBCtrlGrid1(new ui::TRecordGrid(this)) {
  setWindowTitle("Samenvoegen van tafels");
  resize(714, 543);
  move(screen()->availableGeometry().center() - rect().center());
  DBCtrlGrid1->SetColCount(kColumns);
  DBCtrlGrid1->SetRowCount(kRows);
  const QSize grid(kColumns * kPanel.width(), kRows * kPanel.height());
  DBCtrlGrid1->setGeometry(QRect(QPoint(0, height() - grid.height()), grid));
}

}  // namespace till
