// The table-merge form: created at start-up and never shown. No screen, menu or key opens it and
// it has no handlers; its record grid names a data source that the data module does not provide,
// so the grid stays unbound and empty.
#pragma once

#include <QWidget>

namespace ui {
class TRecordGrid;
}

namespace till {

class TFrmSamenvoegen : public QWidget {
 public:
  explicit TFrmSamenvoegen(QWidget* parent = nullptr);

  ui::TRecordGrid* DBCtrlGrid1;
};

}  // namespace till
