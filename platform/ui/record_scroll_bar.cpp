/*
 * Keeps a scroll bar in step with a data link's dataset. Follow sets the range from 0 to
 * RecordCount - 1 and the value to RecNo - 1; while it does so, following_ keeps the valueChanged
 * handler from moving the dataset. A move made by the user calls MoveDataSet inside RunGuarded,
 * which moves by the distance to the target record.
 */
#include "platform/ui/record_scroll_bar.h"

#include <algorithm>

#include "platform/db/data_link.h"
#include "platform/db/dataset.h"
#include "platform/ui/error_display.h"

namespace ui {

TRecordScrollBar::TRecordScrollBar(Qt::Orientation orientation, db::TDataLink& link, QWidget* parent)
    : QScrollBar(orientation, parent), link_(link) {
  hide();
  connect(this, &QScrollBar::valueChanged, this, [this](int value) {
    if (!following_) RunGuarded([&] { MoveDataSet(value); });
  });
}

bool TRecordScrollBar::Follow(int shownRecords) {
  const db::TDataSet* dataSet = link_.Active() ? link_.DataSet() : nullptr;
  const int records = dataSet ? dataSet->RecordCount() : 0;
  const bool needed = records > shownRecords;
  if (needed) {
    // Showing the position must not move the dataset.
    following_ = true;
    setRange(0, records - 1);
    setValue(std::max(0, dataSet->RecNo() - 1));
    following_ = false;
  }
  if (needed == isVisibleTo(parentWidget())) return false;
  setVisible(needed);
  return true;
}

void TRecordScrollBar::MoveDataSet(int position) {
  db::TDataSet* dataSet = link_.DataSet();
  if (!link_.Active() || dataSet->RecNo() < 1) return;
  // Value v stands for record v + 1: from record 5, value 0 moves by -4.
  dataSet->MoveBy(position + 1 - dataSet->RecNo());
}

}  // namespace ui
