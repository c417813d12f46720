#include "platform/ui/db_check_box.h"

#include "platform/db/data_link.h"
#include "platform/db/field.h"
#include "platform/ui/error_display.h"

namespace ui {

TDBCheckBox::TDBCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), link_(std::make_unique<db::TFieldDataLink>()) {
  link_->OnDataChange = [this] { ShowValue(); };
  link_->OnActiveChange = [this] { ShowValue(); };
  link_->OnUpdateData = [this] { link_->Field()->SetAsBoolean(isChecked()); };
}

TDBCheckBox::~TDBCheckBox() {
  link_->OnDataChange = nullptr;
  link_->OnActiveChange = nullptr;
  link_->OnUpdateData = nullptr;
  link_->SetDataSource(nullptr);
}

db::TDataSource* TDBCheckBox::DataSource() const { return link_->DataSource(); }

void TDBCheckBox::SetDataSource(db::TDataSource* source) {
  link_->SetDataSource(source);
  ShowValue();
}

const std::string& TDBCheckBox::DataField() const { return link_->FieldName(); }

void TDBCheckBox::SetDataField(std::string fieldName) { link_->SetFieldName(std::move(fieldName)); }

bool TDBCheckBox::ReadOnly() const { return link_->ReadOnly(); }

void TDBCheckBox::SetReadOnly(bool readOnly) { link_->SetReadOnly(readOnly); }

void TDBCheckBox::ShowValue() {
  const db::TField* field = link_->Field();
  setChecked(field != nullptr && !field->IsNull() && field->AsBoolean());
}

void TDBCheckBox::nextCheckState() {
  RunGuarded([this] {
    // Going into edit state shows the stored value; the toggle applies to that.
    if (!link_->Edit()) return;
    setChecked(!isChecked());
    link_->SetModified(true);
    try {
      link_->UpdateRecord();
    } catch (...) {
      link_->Reset();  // the box shows what the field holds
      throw;
    }
  });
}

}  // namespace ui
