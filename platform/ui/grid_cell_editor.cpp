#include "platform/ui/grid_cell_editor.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/db/data_link.h"
#include "platform/db/field.h"
#include "platform/ui/error_display.h"
#include "platform/ui/field_control.h"

namespace ui {

TGridCellEditor::TGridCellEditor(db::TDataLink& link, QWidget* grid) : QLineEdit(grid), link_(link) {
  setFrame(false);
  hide();
  connect(this, &QLineEdit::textEdited, this, Guarded([this](const QString&) { TextEdited(); }));
}

void TGridCellEditor::Show(db::TField& field, const QRect& cell) {
  const bool opening = !IsOpen() || &field != field_;
  field_ = &field;
  setGeometry(cell);
  if (opening) {
    modified_ = false;
    setMaxLength(TypedTextLimit(field_));
    setText(QString::fromStdString(field_->Text()));
    selectAll();
    show();
  } else if (!modified_) {
    ShowValue();
  }
}

void TGridCellEditor::Close() {
  modified_ = false;
  field_ = nullptr;
  if (hasFocus()) parentWidget()->setFocus();
  hide();
}

void TGridCellEditor::WriteToField() {
  if (!modified_ || field_ == nullptr) return;
  field_->SetText(text().toStdString());
  modified_ = false;
}

void TGridCellEditor::DropChange() {
  modified_ = false;
  ShowValue();
}

void TGridCellEditor::ShowValue() {
  if (field_ == nullptr) return;
  const QString value = QString::fromStdString(field_->Text());
  // Setting the same text again would lose the caret and the selection.
  if (text() == value) return;
  setText(value);
  selectAll();
}

void TGridCellEditor::TextEdited() {
  if (modified_ || field_ == nullptr) return;
  // Marked first: putting the record in edit state shows the record anew, which keeps a pending
  // change, so the typed text stays.
  modified_ = true;
  bool editing = false;
  try {
    editing = link_.Edit();
  } catch (...) {
    DropChange();
    throw;
  }
  if (!editing) DropChange();
}

bool TGridCellEditor::IsGridKey(const QKeyEvent& event) const {
  switch (event.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Insert:
      return true;
    // Left and Right move the caret, and move to the next column from the ends of the text.
    case Qt::Key_Left:
      return !hasSelectedText() && cursorPosition() == 0;
    case Qt::Key_Right:
      return !hasSelectedText() && cursorPosition() == text().size();
    case Qt::Key_Delete:
      return event.modifiers().testFlag(Qt::ControlModifier);
    default:
      return false;
  }
}

void TGridCellEditor::keyPressEvent(QKeyEvent* event) {
  if (!IsGridKey(*event)) return QLineEdit::keyPressEvent(event);
  event->ignore();
}

void TGridCellEditor::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A message box or a popup over the editor does not leave it, and when the focus goes to the grid
  // the grid writes the text as it acts on the record.
  const Qt::FocusReason reason = event->reason();
  if (!modified_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
      QApplication::focusWidget() == parentWidget()) {
    return;
  }
  RunGuarded([this] { link_.UpdateRecord(); });
}

}  // namespace ui
