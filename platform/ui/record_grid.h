// The record grid: one equal panel per record of a dataset, in ColCount columns and RowCount rows.
// Records fill the panels row by row, or column by column when the grid is horizontal; records
// beyond the panels are reached with the scroll bar, which appears only while there are more
// records than panels. Each panel shows the display fields of its record. Tapping a panel makes its
// record the dataset's current record and then runs OnClick.
//
// The grid sees the dataset through a data link whose window holds one record per panel: panel i
// shows window row i, so PanelIndex is the active record's row in that window.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/design_scale.h"
#include "platform/ui/record_scroll_bar.h"

namespace db {
class TDataSource;
}

namespace ui {

// What a panel shows of its record: one field's display text.
struct TPanelField {
  std::string fieldName;
  QFont font;
  QColor textColor = Qt::black;
  Qt::Alignment alignment = Qt::AlignCenter;
};

class TRecordGrid : public QWidget, public TDesignScalable {
 public:
  static constexpr int kMaxCount = 100;

  explicit TRecordGrid(QWidget* parent = nullptr);
  ~TRecordGrid() override;

  db::TDataSource* DataSource() const;
  void SetDataSource(db::TDataSource* source);

  int ColCount() const { return colCount_; }
  // Both counts stay between 1 and kMaxCount; a change divides the grid's area anew.
  void SetColCount(int count);
  int RowCount() const { return rowCount_; }
  void SetRowCount(int count);
  bool Horizontal() const { return horizontal_; }
  void SetHorizontal(bool horizontal);
  int PanelCount() const { return colCount_ * rowCount_; }

  // The panels' colour, and the current record's panel colour (an invalid colour: none, the current
  // panel has the panels' colour).
  QColor Color() const { return color_; }
  void SetColor(const QColor& color);
  QColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(const QColor& color);

  // Position (from 0) of the current record's panel among the panels.
  int PanelIndex() const;

  // Adds a display field to every panel; fields stack from top to bottom.
  void AddPanelField(TPanelField field);

  // The panel widget at a position (for drawing checks and taps); its texts are QLabel children.
  QWidget* Panel(int index) const;
  // The panel of a position shows a record.
  bool PanelShowsRecord(int index) const;
  QScrollBar* ScrollBar() const { return scrollBar_; }

  // Scales the display fields' fonts; the panels follow the grid's size by themselves.
  void ScaleDesign(double factor) override;

  // The tap handler; it runs after the tapped record became current. No exception leaves a tap.
  std::function<void()> OnClick;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Link;
  class PanelWidget;

  void PanelTapped(int index);
  void RebuildPanels();
  void LayoutPanels();
  // Shows the window's records in the panels and the dataset's position on the scroll bar.
  void ShowRecords();
  QRect PanelRect(int index, const QRect& area) const;

  std::unique_ptr<Link> link_;
  std::vector<PanelWidget*> panels_;
  std::vector<TPanelField> fields_;
  TRecordScrollBar* scrollBar_;
  int colCount_ = 1;
  int rowCount_ = 1;
  bool horizontal_ = false;
  QColor color_ = Qt::white;
  QColor selectedColor_;
};

}  // namespace ui
