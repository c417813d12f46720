#include "platform/ui/db_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/db/data_link.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/error_display.h"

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

 private:
  TDBGrid& grid_;
};

TDBGrid::TDBGrid(QWidget* parent)
    : QWidget(parent), link_(std::make_unique<Link>(*this)), scrollBar_(new TRecordScrollBar(Qt::Vertical, *link_, this)) {
  LayOut();
}

TDBGrid::~TDBGrid() { link_->SetDataSource(nullptr); }

db::TDataSource* TDBGrid::DataSource() const { return link_->DataSource(); }

void TDBGrid::SetDataSource(db::TDataSource* source) {
  link_->SetDataSource(source);
  LayOut();
}

void TDBGrid::AddColumn(TGridColumn column) {
  columns_.push_back(std::move(column));
  update();
}

int TDBGrid::RowHeight() const { return fontMetrics().height() + 2 * kCellPadding; }

int TDBGrid::VisibleRowCount() const { return std::max(1, (height() - RowHeight()) / RowHeight()); }

int TDBGrid::SelectedRow() const { return link_->ActiveRecord(); }

QString TDBGrid::CellText(int row, int column) const {
  if (row < 0 || row >= link_->RecordCount()) return {};
  const int active = link_->ActiveRecord();
  link_->SetActiveRecord(row);
  const db::TField* field = link_->DataSet()->FindField(columns_.at(static_cast<size_t>(column)).fieldName);
  const QString text = field != nullptr ? QString::fromStdString(field->DisplayText()) : QString();
  link_->SetActiveRecord(active);
  return text;
}

int TDBGrid::ColumnLeft(int column) const {
  int left = 0;
  for (int i = 0; i < column; ++i) left += columns_[static_cast<size_t>(i)].width;
  return left;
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

void TDBGrid::DataChanged() {
  scrollBar_->Follow(VisibleRowCount());
  update();
}

void TDBGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  const int rowHeight = RowHeight();
  const int selected = link_->RecordCount() > 0 ? SelectedRow() : -1;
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
      const TGridColumn& definition = columns_[static_cast<size_t>(column)];
      const QRect cell(ColumnLeft(column) + kCellPadding, top, definition.width - 2 * kCellPadding, rowHeight);
      const QString value = row < 0 ? QString::fromStdString(definition.title) : CellText(row, column);
      painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                       painter.fontMetrics().elidedText(value, Qt::ElideRight, cell.width()));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, top + rowHeight - 1, width(), top + rowHeight - 1);
  }
}

void TDBGrid::mousePressEvent(QMouseEvent* event) {
  const int row = event->position().toPoint().y() / RowHeight() - 1;
  if (event->button() != Qt::LeftButton || row < 0 || row >= link_->RecordCount()) return;
  RunGuarded([&] { link_->DataSet()->MoveBy(row - link_->ActiveRecord()); });
}

}  // namespace ui
