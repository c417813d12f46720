// A text field that shows and edits one field of a data source's current record. Typing into it
// starts an edit of the record; the text is written into the field when the record is posted or
// left, or when the field loses the focus. Escape drops the change and shows the stored value.
#pragma once

#include <QLineEdit>
#include <functional>

#include "platform/ui/field_control.h"

namespace ui {

class TDBEdit : public TFieldControl<QLineEdit> {
 public:
  explicit TDBEdit(QWidget* parent = nullptr);

  void SetReadOnly(bool readOnly);

  // Sees every character typed, before the edit does: it may replace the character, or drop it
  // by setting it to QChar().
  std::function<void(QChar& key)> OnKeyPress;

 protected:
  void ShowValue() override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void TextEdited();
};

}  // namespace ui
