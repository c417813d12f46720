// A grid of a dataset's records: a row of column titles, then one row per record with one cell
// per column showing a field's display text. The current record's row is selected as a whole;
// tapping a row makes its record current. Records beyond the rows are reached with the scroll bar.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/record_scroll_bar.h"

namespace db {
class TDataSource;
}

namespace ui {

struct TGridColumn {
  std::string title;
  std::string fieldName;
  int width;  // pixels
};

class TDBGrid : public QWidget {
 public:
  explicit TDBGrid(QWidget* parent = nullptr);
  ~TDBGrid() override;

  db::TDataSource* DataSource() const;
  void SetDataSource(db::TDataSource* source);
  void AddColumn(TGridColumn column);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }

  int RowHeight() const;
  // The record rows that fit under the titles (at least 1).
  int VisibleRowCount() const;
  // The current record's row among the rows shown (from 0).
  int SelectedRow() const;
  // A cell of the rows shown; "" past the records.
  QString CellText(int row, int column) const;
  TRecordScrollBar* ScrollBar() const { return scrollBar_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Link;

  // Sizes the link's window to the rows, places the scroll bar and repaints.
  void LayOut();
  void DataChanged();
  int ColumnLeft(int column) const;

  std::unique_ptr<Link> link_;
  std::vector<TGridColumn> columns_;
  TRecordScrollBar* scrollBar_;
};

}  // namespace ui
