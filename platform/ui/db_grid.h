// A grid of a dataset's records: a row of column titles, then one row per record with one cell
// per column showing a field's display text. The current record's row is highlighted; tapping a
// row makes its record current. Records beyond the rows are reached with the scroll bar.
//
// A grid is read-only until SetReadOnly(false). An editable grid also has a current column and
// edits its current cell in place (TGridCellEditor): a tap on a cell or a typed character opens the
// editor. Left, Right, Tab and Shift+Tab move between columns; Up and Down move between records,
// posting the record left, and Down on the last record appends one; Insert inserts one; Enter
// posts; Esc cancels; Ctrl+Del deletes the record once ConfirmDelete answers OK. Columns without a
// field, read-only fields and datasets that cannot be modified are not edited. Failures go to the
// general error display; a post that fails leaves the record in edit state with the typed text.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/dataset_types.h"
#include "platform/ui/confirm_delete.h"
#include "platform/ui/design_scale.h"
#include "platform/ui/record_scroll_bar.h"

namespace db {
class TDataLink;
class TDataSource;
class TField;
}  // namespace db

namespace ui {

class TGridCellEditor;

struct TGridColumn {
  std::string title;
  std::string fieldName;
  int width;  // pixels
};

class TDBGrid : public QWidget, public TDesignScalable {
 public:
  explicit TDBGrid(QWidget* parent = nullptr);
  ~TDBGrid() override;

  db::TDataSource* DataSource() const;
  void SetDataSource(db::TDataSource* source);
  void AddColumn(TGridColumn column);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);

  int RowHeight() const;
  // The record rows that fit under the titles (at least 1).
  int VisibleRowCount() const;
  // The current record's row among the rows shown (from 0).
  int SelectedRow() const;
  // The current column of an editable grid (from 0).
  int CurrentColumn() const { return column_; }
  // A cell of the rows shown; "" past the records.
  QString CellText(int row, int column) const;
  TRecordScrollBar* ScrollBar() const { return scrollBar_; }
  // The in-place editor, hidden while closed.
  TGridCellEditor* Editor() const { return editor_; }

  // Scales the columns' widths; rows follow the font.
  void ScaleDesign(double factor) override;

  // Asked before Ctrl+Del deletes; the default shows a message box.
  TConfirm ConfirmDelete;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Tab and Shift+Tab move between the columns of an editable grid, and on out of the grid from the
  // last and the first column.
  bool focusNextPrevChild(bool next) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Link;

  // Sizes the link's window to the rows, places the scroll bar and repaints.
  void LayOut();
  void DataChanged();
  int ColumnLeft(int column) const;
  // The column under x, or -1.
  int ColumnAt(int x) const;
  QRect CellRect(int row, int column) const;
  // Runs `read` with the record of `row` made active for the while.
  template <typename Read>
  auto ReadRow(int row, Read read) const;
  db::TBookmark RowBookmark(int row) const;

  // ----- Editing (db_grid_editing.cpp)
  bool CanModifyDataSet() const;
  // The field of the current cell when it may be edited, else nullptr.
  db::TField* EditableField() const;
  // Opens the editor over the current cell, or closes it where the cell cannot be edited.
  void ShowEditor();
  void FocusEditor();
  // Makes `column` current, writing the text of the cell left into its field first; the editor
  // opens with `open` and stays open when it was.
  void SelectColumn(int column, bool open);
  // Acts on an editable grid's key; false for a key it does not use.
  bool ActOnKey(const QKeyEvent& event);
  bool TypeIntoCell(const QKeyEvent& event);
  void MoveRecord(int distance);
  void PostRecord();
  void CancelRecord();

  std::unique_ptr<db::TDataLink> link_;  // a Link
  std::vector<TGridColumn> columns_;
  int column_ = 0;
  TRecordScrollBar* scrollBar_;
  TGridCellEditor* editor_;
};

}  // namespace ui
