// Editing in place: the current column, the cell editor over the current cell, and the keys with
// which an editable grid changes its dataset's records.
#include <QKeyEvent>
#include <algorithm>

#include "platform/db/data_link.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/error_display.h"
#include "platform/ui/grid_cell_editor.h"

namespace ui {

bool TDBGrid::CanModifyDataSet() const {
  return !ReadOnly() && link_->Active() && link_->DataSet()->CanModify();
}

db::TField* TDBGrid::EditableField() const {
  if (!CanModifyDataSet() || link_->RecordCount() == 0 || column_ >= ColumnCount()) return nullptr;
  const std::string& name = columns_[static_cast<size_t>(column_)].fieldName;
  db::TField* field = name.empty() ? nullptr : link_->DataSet()->FindField(name);
  // A calculated or lookup field gets its value from elsewhere: typing into it would be lost.
  return field != nullptr && field->CanModify() && !field->Calculated() ? field : nullptr;
}

void TDBGrid::ShowEditor() {
  if (db::TField* field = EditableField()) {
    editor_->Show(*field, CellRect(link_->ActiveRecord(), column_));
  } else {
    editor_->Close();
  }
}

void TDBGrid::FocusEditor() {
  if (editor_->IsOpen()) editor_->setFocus();
}

void TDBGrid::SelectColumn(int column, bool open) {
  if (column != column_) {
    link_->UpdateRecord();
    column_ = column;
  }
  if (open || editor_->IsOpen()) ShowEditor();
  update();
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
  if (ReadOnly() || !link_->Active()) return QWidget::keyPressEvent(event);
  bool used = true;
  RunGuarded([&] { used = ActOnKey(*event); });
  if (!used) return QWidget::keyPressEvent(event);
  FocusEditor();
}

bool TDBGrid::focusNextPrevChild(bool next) {
  const int column = column_ + (next ? 1 : -1);
  if (ReadOnly() || column < 0 || column >= ColumnCount()) return QWidget::focusNextPrevChild(next);
  RunGuarded([&] { SelectColumn(column, false); });
  FocusEditor();
  return true;
}

bool TDBGrid::ActOnKey(const QKeyEvent& event) {
  db::TDataSet& dataSet = *link_->DataSet();
  switch (event.key()) {
    case Qt::Key_Up:
      MoveRecord(-1);
      return true;
    case Qt::Key_Down:
      MoveRecord(1);
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
      SelectColumn(std::clamp(column_ + (event.key() == Qt::Key_Left ? -1 : 1), 0, ColumnCount() - 1), false);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      PostRecord();
      return true;
    case Qt::Key_Escape:
      CancelRecord();
      return true;
    case Qt::Key_Insert:
      if (CanModifyDataSet()) dataSet.Insert();
      return true;
    case Qt::Key_Delete:
      if (!event.modifiers().testFlag(Qt::ControlModifier)) return false;
      if (CanModifyDataSet() && !dataSet.IsEmpty()) DeleteAfterConfirming(dataSet, ConfirmDelete);
      return true;
    default:
      return TypeIntoCell(event);
  }
}

// A typed character goes into the current cell's editor; opening the editor, it replaces the text.
bool TDBGrid::TypeIntoCell(const QKeyEvent& event) {
  const QString typed = event.text();
  if (typed.isEmpty() || !typed.at(0).isPrint() ||
      (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != Qt::NoModifier) {
    return false;
  }
  if (!editor_->IsOpen()) ShowEditor();
  if (!editor_->IsOpen()) return false;
  editor_->insert(typed);
  return true;
}

// A new record nothing was typed into is dropped rather than posted, and the move ends on the
// record that was shown next to it, which dropping the new one may already have made current.
// Down from the last record appends one.
void TDBGrid::MoveRecord(int distance) {
  db::TDataSet& dataSet = *link_->DataSet();
  if (dataSet.State() == db::dsInsert && !dataSet.Modified() && !editor_->Modified()) {
    const db::TBookmark neighbour = RowBookmark(link_->ActiveRecord() + distance);
    // Nothing below a new last record: it stays rather than making way for another new one.
    if (neighbour.empty() && distance > 0) return;
    dataSet.Cancel();
    if (dataSet.GetBookmark() == neighbour) return;
  }
  if (dataSet.MoveBy(distance) == 0 && distance > 0 && CanModifyDataSet()) dataSet.Append();
}

void TDBGrid::PostRecord() {
  if (link_->Editing()) link_->DataSet()->Post();
  editor_->Close();
}

void TDBGrid::CancelRecord() {
  editor_->Close();
  if (link_->Editing()) link_->DataSet()->Cancel();
}

}  // namespace ui
