/*
 * Fills the label with the bound field's display text, or empty text without a field.
 */
#include "platform/ui/db_text.h"

#include "platform/db/field.h"

namespace ui {

void TDBText::ShowValue() {
  const db::TField* field = link_.Field();
  setText(field != nullptr ? QString::fromStdString(field->DisplayText()) : QString());
}

}  // namespace ui
