// The scroll bar of a control that shows a window of a dataset's records: it shows the current
// record's position among all records, appears only while there are more records than the control
// shows, and moving it moves the dataset.
#pragma once

#include <QScrollBar>

namespace db {
class TDataLink;
}

namespace ui {

class TRecordScrollBar : public QScrollBar {
 public:
  TRecordScrollBar(Qt::Orientation orientation, db::TDataLink& link, QWidget* parent);

  // Shows the dataset's position for a control that shows `shownRecords` at a time; true when the
  // bar appeared or disappeared (the control lays itself out anew).
  bool Follow(int shownRecords);

 private:
  void MoveDataSet(int position);

  db::TDataLink& link_;
  bool following_ = false;
};

}  // namespace ui
