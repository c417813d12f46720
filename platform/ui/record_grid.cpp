/*
 * Builds the grid's panels as child widgets, lays them out in equal cells of the area the scroll
 * bar leaves, and fills them from the data link's record window. RebuildPanels gives the link one
 * buffer per panel. Both notices the link forwards, an active change and a record change, redraw
 * every panel through ShowRecords. ShowRecords makes each window row active in turn to read its
 * fields, then puts the active row back. A tap moves the dataset by the distance from the active
 * row to the tapped row and then runs OnClick, all inside RunGuarded.
 */
#include "platform/ui/record_grid.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/db/data_link.h"
#include "platform/db/data_source.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/error_display.h"

namespace ui {

// Turns the link's notices into a full redraw of the grid; which field changed does not matter,
// because every panel is shown anew.
class TRecordGrid::Link : public db::TDataLink {
 public:
  explicit Link(TRecordGrid& grid) : grid_(grid) {}

 protected:
  void ActiveChanged() override { grid_.ShowRecords(); }
  void RecordChanged(db::TField*) override { grid_.ShowRecords(); }

 private:
  TRecordGrid& grid_;
};

// One panel: a frame filled with the grid's colour holding one label per display field. The labels
// let taps through, so a tap on the text is a tap on the panel.
class TRecordGrid::PanelWidget : public QWidget {
 public:
  // The panel's index is fixed when it is built, so a change of the counts replaces the panels
  // rather than renumbering them. It gets one label for each field the grid holds at that moment.
  PanelWidget(TRecordGrid& grid, int index) : QWidget(&grid), grid_(grid), index_(index) {
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    for (const TPanelField& field : grid.fields_) AddLabel(field);
  }

  void AddLabel(const TPanelField& field) {
    auto* label = new QLabel(this);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setWordWrap(true);
    label->setAlignment(field.alignment);
    label->setFont(field.font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, field.textColor);
    label->setPalette(palette);
    layout()->addWidget(label);
    labels_.push_back(label);
  }

  void Show(const std::vector<QString>& texts, const QColor& color) {
    // Labels that have no text are cleared, so a label never keeps the text of a record shown
    // earlier.
    for (size_t i = 0; i < labels_.size(); ++i) labels_[i]->setText(i < texts.size() ? texts[i] : QString());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
  }

 protected:
  // A tap counts only when the left button is released inside the panel, so a press that is
  // dragged out of the panel does nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      grid_.PanelTapped(index_);
  }

 private:
  TRecordGrid& grid_;
  int index_;
  std::vector<QLabel*> labels_;
};

// The members are built in the order they are declared: the link exists before the scroll bar that
// holds a reference to it.
TRecordGrid::TRecordGrid(QWidget* parent)
    : QWidget(parent),
      link_(std::make_unique<Link>(*this)),
      scrollBar_(new TRecordScrollBar(Qt::Vertical, *link_, this)) {
  // Builds the single panel for the default 1 by 1 grid and sets the link's window to one record.
  RebuildPanels();
}

TRecordGrid::~TRecordGrid() {
  // Detach before the panels go, so that the link's last notice finds nothing to draw.
  link_->SetDataSource(nullptr);
}

db::TDataSource* TRecordGrid::DataSource() const { return link_->DataSource(); }

void TRecordGrid::SetDataSource(db::TDataSource* source) {
  link_->SetDataSource(source);
  ShowRecords();
}

void TRecordGrid::SetColCount(int count) {
  // A count of 0 becomes 1 and a count of 101 becomes 100; a count that does not change keeps the
  // panels as they are.
  count = std::clamp(count, 1, kMaxCount);
  if (count == colCount_) return;
  colCount_ = count;
  RebuildPanels();
}

void TRecordGrid::SetRowCount(int count) {
  count = std::clamp(count, 1, kMaxCount);
  if (count == rowCount_) return;
  rowCount_ = count;
  RebuildPanels();
}

void TRecordGrid::SetHorizontal(bool horizontal) {
  if (horizontal == horizontal_) return;
  horizontal_ = horizontal;
  scrollBar_->setOrientation(horizontal ? Qt::Horizontal : Qt::Vertical);
  LayoutPanels();
  ShowRecords();
}

void TRecordGrid::SetColor(const QColor& color) {
  color_ = color;
  ShowRecords();
}

void TRecordGrid::SetSelectedColor(const QColor& color) {
  selectedColor_ = color;
  ShowRecords();
}

// This is the active record's row in the link's window, and panel i shows row i, so it is also the
// current panel.
int TRecordGrid::PanelIndex() const { return link_->ActiveRecord(); }

void TRecordGrid::AddPanelField(TPanelField field) {
  fields_.push_back(std::move(field));
  // Panels that already exist get a label for the new field here; panels built later get it in
  // their constructor.
  for (PanelWidget* panel : panels_) panel->AddLabel(fields_.back());
  ShowRecords();
}

void TRecordGrid::ScaleDesign(double factor) {
  for (TPanelField& field : fields_) field.font = ScaledFont(field.font, factor);
  RebuildPanels();
}

// at() throws for a position outside the panels instead of returning a stray pointer.
QWidget* TRecordGrid::Panel(int index) const { return panels_.at(static_cast<size_t>(index)); }

// A position counts only when it is below the number of rows the window holds. With five records
// and six panels, position 5 is false.
bool TRecordGrid::PanelShowsRecord(int index) const { return index >= 0 && index < link_->RecordCount(); }

void TRecordGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutPanels();
}

void TRecordGrid::PanelTapped(int index) {
  RunGuarded([&] {
    if (!PanelShowsRecord(index)) return;
    db::TDataSet& dataSet = *link_->DataSet();
    // If row 1 is active and panel 3 is tapped, this moves by 2. The dataset's notice then redraws
    // the grid before OnClick runs.
    dataSet.MoveBy(index - link_->ActiveRecord());
    if (OnClick) OnClick();
  });
}

// The new panels are built from fields_, so every panel has the same labels. The buffer count then
// matches the panel count before the panels are laid out and shown.
void TRecordGrid::RebuildPanels() {
  // A tap handler may change the grid it runs in: the tapped panel must outlive the handler.
  for (PanelWidget* panel : panels_) {
    panel->hide();
    panel->deleteLater();
  }
  panels_.clear();
  for (int i = 0; i < PanelCount(); ++i) panels_.push_back(new PanelWidget(*this, i));
  link_->SetBufferCount(PanelCount());
  LayoutPanels();
  ShowRecords();
}

// Integer division leaves any spare pixels unused at the right and bottom. In a 400 by 300 area
// with 2 columns and 3 rows, each cell is 200 by 100. Index 2 is column 0, row 1, at (0,100) when
// the grid is not horizontal. When it is horizontal, index 3 is column 3/3=1, row 0, at (200,0).
QRect TRecordGrid::PanelRect(int index, const QRect& area) const {
  const int width = area.width() / colCount_;
  const int height = area.height() / rowCount_;
  const int column = horizontal_ ? index / rowCount_ : index % colCount_;
  const int row = horizontal_ ? index % rowCount_ : index / colCount_;
  return QRect(area.left() + column * width, area.top() + row * height, width, height);
}

void TRecordGrid::LayoutPanels() {
  QRect area = rect();
  // The bar's own visibility is checked, not whether the grid is shown, so the layout is right
  // before the grid is shown.
  if (scrollBar_->isVisibleTo(this)) {
    const int extent = scrollBar_->sizeHint().width();
    if (horizontal_) {
      scrollBar_->setGeometry(0, height() - extent, width(), extent);
      area.setBottom(area.bottom() - extent);
    } else {
      scrollBar_->setGeometry(width() - extent, 0, extent, height());
      area.setRight(area.right() - extent);
    }
  }
  for (int i = 0; i < PanelCount(); ++i) panels_[static_cast<size_t>(i)]->setGeometry(PanelRect(i, area));
}

void TRecordGrid::ShowRecords() {
  db::TDataSet* dataSet = link_->Active() ? link_->DataSet() : nullptr;
  const int shown = link_->RecordCount();
  const int active = link_->ActiveRecord();
  for (int i = 0; i < PanelCount(); ++i) {
    PanelWidget& panel = *panels_[static_cast<size_t>(i)];
    panel.setVisible(i < shown);
    if (i >= shown) continue;
    std::vector<QString> texts;
    // Making row i active lets the fields read that row's values. The original active row is put
    // back after the loop, so PanelIndex and the dataset's reads see the real current record.
    link_->SetActiveRecord(i);
    for (const TPanelField& field : fields_) {
      const db::TField* value = dataSet->FindField(field.fieldName);
      texts.push_back(value ? QString::fromStdString(value->DisplayText()) : QString());
    }
    // An invalid selected colour leaves the current panel in the panels' colour.
    panel.Show(texts, i == active && selectedColor_.isValid() ? selectedColor_ : color_);
  }
  link_->SetActiveRecord(active);
  // Follow reports whether the bar appeared or disappeared; only then do the panels need a new
  // layout to take or give back its room.
  if (scrollBar_->Follow(PanelCount())) LayoutPanels();
}

}  // namespace ui
