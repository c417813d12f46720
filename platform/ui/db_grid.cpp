/*
 * Lays out and paints the grid and moves the current record on taps, while Link passes the
 * dataset's notifications back to it. The link's buffer count is set to the rows that fit, so its
 * active record is the current record's row on screen. Painting, tapping and placing the editor
 * all use that row index. Any change of data, size or source ends in DataChanged, which lets the
 * scroll bar follow the rows, moves or closes an open editor, and repaints.
 */
#include "platform/ui/db_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/db/data_link.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/error_display.h"
#include "platform/ui/grid_cell_editor.h"

namespace ui {
namespace {

constexpr int kCellPadding = 2;

}  // namespace

class TDBGrid::Link : public db::TDataLink {
 public:
  explicit Link(TDBGrid& grid) : grid_(grid) {}

 protected:
  void ActiveChanged() override { grid_.DataChanged(); }
  void RecordChanged(db::TField*) override { grid_.DataChanged(); }
  // When the dataset leaves edit state, as on a post or a cancel, the editor drops its typed text,
  // so after a cancel made elsewhere it shows the field's value again.
  void EditingChanged() override {
    if (!Editing()) grid_.editor_->DropChange();
  }
  void UpdateData() override { grid_.editor_->WriteToField(); }

 private:
  TDBGrid& grid_;
};

// scrollBar_ and editor_ are built from *link_, so link_ must stay declared before them in the
// class, because members are initialised in declaration order.
TDBGrid::TDBGrid(QWidget* parent)
    : QWidget(parent),
      ConfirmDelete(AskOkCancel),
      link_(std::make_unique<Link>(*this)),
      scrollBar_(new TRecordScrollBar(Qt::Vertical, *link_, this)),
      editor_(new TGridCellEditor(*link_, this)) {
  link_->SetReadOnly(true);
  LayOut();
}

// Closes the editor and detaches from the source while the grid is still whole, so the source
// stops notifying it before link_ is destroyed.
TDBGrid::~TDBGrid() {
  editor_->Close();
  link_->SetDataSource(nullptr);
}

db::TDataSource* TDBGrid::DataSource() const { return link_->DataSource(); }

void TDBGrid::SetDataSource(db::TDataSource* source) {
  editor_->Close();
  link_->SetDataSource(source);
  LayOut();
}

void TDBGrid::AddColumn(TGridColumn column) {
  columns_.push_back(std::move(column));
  update();
}

// For widths 80, 60 and 40 scaled by 1.5, the edges 0, 80, 140 and 180 become 0, 120, 210 and 270,
// which gives widths of 120, 90 and 60.
void TDBGrid::ScaleDesign(double factor) {
  // Edges scale, so that the columns stay side by side.
  int designLeft = 0;
  for (TGridColumn& column : columns_) {
    const int designRight = designLeft + column.width;
    column.width = Scaled(designRight, factor) - Scaled(designLeft, factor);
    designLeft = designRight;
  }
  LayOut();
}

bool TDBGrid::ReadOnly() const { return link_->ReadOnly(); }

void TDBGrid::SetReadOnly(bool readOnly) {
  if (readOnly) editor_->Close();
  link_->SetReadOnly(readOnly);
  setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
  update();
}

int TDBGrid::RowHeight() const { return fontMetrics().height() + 2 * kCellPadding; }

// Leaves out the title row: a height of four rows of h pixels plus 2 gives (4h + 2 - h) / h = 3
// record rows whenever h is over 2.
int TDBGrid::VisibleRowCount() const { return std::max(1, (height() - RowHeight()) / RowHeight()); }

int TDBGrid::SelectedRow() const { return link_->ActiveRecord(); }

// Moves the link's active record to `row` for the call and back afterwards, so a const read can
// reach any shown record.
template <typename Read>
auto TDBGrid::ReadRow(int row, Read read) const {
  const int active = link_->ActiveRecord();
  link_->SetActiveRecord(row);
  auto result = read(*link_->DataSet());
  link_->SetActiveRecord(active);
  return result;
}

QString TDBGrid::CellText(int row, int column) const {
  if (row < 0 || row >= link_->RecordCount()) return {};
  return ReadRow(row, [&](const db::TDataSet& dataSet) {
    const db::TField* field = dataSet.FindField(columns_.at(static_cast<size_t>(column)).fieldName);
    return field != nullptr ? QString::fromStdString(field->DisplayText()) : QString();
  });
}

// An empty bookmark means there is no record at that row, and MoveRecord reads it as no neighbour.
db::TBookmark TDBGrid::RowBookmark(int row) const {
  if (row < 0 || row >= link_->RecordCount()) return {};
  return ReadRow(row, [](const db::TDataSet& dataSet) { return dataSet.GetBookmark(); });
}

int TDBGrid::ColumnLeft(int column) const {
  int left = 0;
  for (int i = 0; i < column; ++i) left += columns_[static_cast<size_t>(i)].width;
  return left;
}

// With widths 80, 60 and 40, x = 100 lies before ColumnLeft(2) = 140 and gives column 1; any x of
// 180 or more gives -1.
int TDBGrid::ColumnAt(int x) const {
  for (int column = 0; column < ColumnCount(); ++column) {
    if (x < ColumnLeft(column + 1)) return column;
  }
  return -1;
}

QRect TDBGrid::CellRect(int row, int column) const {
  return QRect(ColumnLeft(column), (row + 1) * RowHeight(), columns_.at(static_cast<size_t>(column)).width,
               RowHeight());
}

void TDBGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void TDBGrid::LayOut() {
  link_->SetBufferCount(VisibleRowCount());
  const int extent = scrollBar_->sizeHint().width();
  scrollBar_->setGeometry(width() - extent, 0, extent, height());
  DataChanged();
}

// ShowEditor places an open editor over the current row's cell again, or closes it once that cell
// cannot be edited, for example after the dataset closes and the link is no longer active.
void TDBGrid::DataChanged() {
  scrollBar_->Follow(VisibleRowCount());
  if (editor_->IsOpen()) ShowEditor();
  update();
}

void TDBGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  const int rowHeight = RowHeight();
  const int selected = link_->RecordCount() > 0 ? SelectedRow() : -1;
  // Row -1 paints the titles; rows past the records keep only the base fill.
  for (int row = -1; row < link_->RecordCount(); ++row) {
    const int top = (row + 1) * rowHeight;
    QColor text = palette().color(QPalette::Text);
    if (row < 0) {
      painter.fillRect(0, top, width(), rowHeight, palette().color(QPalette::Button));
      text = palette().color(QPalette::ButtonText);
    } else if (row == selected) {
      painter.fillRect(0, top, width(), rowHeight, palette().color(QPalette::Highlight));
      text = palette().color(QPalette::HighlightedText);
    }
    painter.setPen(text);
    for (int column = 0; column < ColumnCount(); ++column) {
      const QRect cell = CellRect(row, column).adjusted(kCellPadding, 0, -kCellPadding, 0);
      const QString value = row < 0 ? QString::fromStdString(columns_[static_cast<size_t>(column)].title)
                                    : CellText(row, column);
      painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                       painter.fontMetrics().elidedText(value, Qt::ElideRight, cell.width()));
    }
    if (row == selected && !ReadOnly() && column_ < ColumnCount()) {
      // A stroked rectangle is one pixel larger than its size, so -1 keeps the frame inside the
      // cell, and the extra pixel in height keeps it off the row's separator line.
      painter.drawRect(CellRect(row, column_).adjusted(0, 0, -1, -2));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, top + rowHeight - 1, width(), top + rowHeight - 1);
  }
}

void TDBGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // Integer division: with rows 20 pixels high, y = 70 gives 3 - 1 = 2, and any y in the title row
  // gives -1.
  const int row = point.y() / RowHeight() - 1;
  if (event->button() != Qt::LeftButton || row < 0 || row >= link_->RecordCount()) return;
  RunGuarded([&] {
    // A read-only grid's tap always leaves the record's edit, as a move does; a tap within the
    // current row of an editable grid goes on editing it.
    if (row != link_->ActiveRecord() || ReadOnly()) link_->DataSet()->MoveBy(row - link_->ActiveRecord());
    const int column = ColumnAt(point.x());
    if (!ReadOnly() && column >= 0) SelectColumn(column, true);
  });
  // This runs outside the guard, so an editor left open after a failed move still takes the focus.
  FocusEditor();
}

}  // namespace ui
