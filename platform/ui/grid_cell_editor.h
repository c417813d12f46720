// The in-place editor of a data-aware grid's current cell: a line edit over the cell that edits one
// field of the dataset's current record. Changing its text puts the record in edit state; the text
// is written into the field (as text, which the field converts) when the grid's data link asks for
// pending edits: before the record is posted or left, when the editor moves to another column, or
// when the focus leaves for another control. Keys that act on the grid rather than on the text
// (moving, posting, cancelling, inserting, deleting) are left to the grid: the key event goes on to
// the editor's parent.
#pragma once

#include <QLineEdit>

namespace db {
class TDataLink;
class TField;
}  // namespace db

namespace ui {

class TGridCellEditor : public QLineEdit {
 public:
  // `link` is the grid's data link, the parent is the grid.
  TGridCellEditor(db::TDataLink& link, QWidget* grid);

  bool IsOpen() const { return !isHidden(); }
  // Shows the editor over `cell` for `field`. Opening, or moving to another field, shows the field's
  // text all selected; otherwise the text follows the field unless it holds a change not yet
  // written.
  void Show(db::TField& field, const QRect& cell);
  // Hides the editor and drops a change not yet written; the grid keeps the focus.
  void Close();
  // The text holds a change not yet written into the field.
  bool Modified() const { return modified_; }
  // Writes a pending change into the field; when the field refuses the text (it is no value of the
  // field's type) the change stays pending and the exception propagates.
  void WriteToField();
  // The record was posted or cancelled: the change is gone and the field's value is shown.
  void DropChange();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void TextEdited();
  void ShowValue();
  bool IsGridKey(const QKeyEvent& event) const;

  db::TDataLink& link_;
  db::TField* field_ = nullptr;  // while open
  bool modified_ = false;
};

}  // namespace ui
