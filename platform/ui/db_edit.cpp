#include "platform/ui/db_edit.h"

#include <QKeyEvent>

#include "platform/db/field.h"
#include "platform/ui/error_display.h"

namespace ui {
namespace {

// A key that puts a character into the text or takes one out: it needs the record in edit state.
bool ChangesText(const QKeyEvent& event) {
  if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete) return true;
  return !event.text().isEmpty() && event.text().at(0).isPrint();
}

}  // namespace

TDBEdit::TDBEdit(QWidget* parent) : TFieldControl(parent) {
  link_.OnUpdateData = [this] { link_.Field()->SetText(text().toStdString()); };
  connect(this, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { TextEdited(); }); });
}

void TDBEdit::SetReadOnly(bool readOnly) {
  link_.SetReadOnly(readOnly);
  setReadOnly(readOnly);
}

void TDBEdit::ShowValue() {
  const db::TField* field = link_.Field();
  // The form offered for typing while the field has the focus, the display form otherwise.
  const std::string value = field == nullptr ? std::string() : hasFocus() ? field->Text() : field->DisplayText();
  const int maximum = TypedTextLimit(field);
  // Setting the maximum sets the text anew, losing the selection: only a change is set.
  if (maxLength() != maximum) setMaxLength(maximum);
  // Setting the same text again would lose the caret and the selection.
  if (text().toStdString() != value) setText(QString::fromStdString(value));
}

void TDBEdit::TextEdited() {
  // A change that came without a key (pasted text): the record goes into edit state now, which
  // shows the stored value again, so the pasted text is put back afterwards.
  if (!link_.Editing()) {
    const QString edited = text();
    if (!link_.Edit()) return ShowValue();
    setText(edited);
  }
  link_.SetModified(true);
}

void TDBEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && link_.Modified()) {
    link_.Reset();
    selectAll();
    return;
  }
  QString typed = event->text();
  if (OnKeyPress && !typed.isEmpty() && (typed.at(0).isPrint() || event->key() == Qt::Key_Backspace)) {
    QChar key = typed.at(0);
    OnKeyPress(key);
    if (key.isNull()) return;
    typed = QString(key);
  }
  if (ChangesText(*event)) {
    bool editing = false;
    RunGuarded([&] { editing = link_.Edit(); });
    if (!editing) return;
  }
  if (typed == event->text()) return QLineEdit::keyPressEvent(event);
  QKeyEvent replaced(event->type(), event->key(), event->modifiers(), typed, event->isAutoRepeat());
  QLineEdit::keyPressEvent(&replaced);
}

void TDBEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (!link_.Modified()) ShowValue();
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  RunGuarded([this] { link_.UpdateRecord(); });
  if (!link_.Modified()) ShowValue();
}

}  // namespace ui
