#include "platform/ui/db_check_box.h"

#include "platform/db/field.h"
#include "platform/ui/error_display.h"

namespace ui {

TDBCheckBox::TDBCheckBox(const QString& caption, QWidget* parent) : TFieldControl(caption, parent) {
  link_.OnUpdateData = [this] { link_.Field()->SetAsBoolean(isChecked()); };
}

void TDBCheckBox::ShowValue() {
  const db::TField* field = link_.Field();
  setChecked(field != nullptr && !field->IsNull() && field->AsBoolean());
}

void TDBCheckBox::nextCheckState() {
  RunGuarded([this] {
    // Going into edit state shows the stored value; the toggle applies to that.
    if (!link_.Edit()) return;
    setChecked(!isChecked());
    link_.SetModified(true);
    try {
      link_.UpdateRecord();
    } catch (...) {
      link_.Reset();  // the box shows what the field holds
      throw;
    }
  });
}

}  // namespace ui
