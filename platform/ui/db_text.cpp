#include "platform/ui/db_text.h"

#include "platform/db/data_link.h"
#include "platform/db/field.h"

namespace ui {

TDBText::TDBText(QWidget* parent) : QLabel(parent), link_(std::make_unique<db::TFieldDataLink>()) {
  link_->OnDataChange = [this] { ShowValue(); };
}

TDBText::~TDBText() {
  link_->OnDataChange = nullptr;
  link_->SetDataSource(nullptr);
}

db::TDataSource* TDBText::DataSource() const { return link_->DataSource(); }

void TDBText::SetDataSource(db::TDataSource* source) {
  link_->SetDataSource(source);
  ShowValue();
}

const std::string& TDBText::DataField() const { return link_->FieldName(); }

void TDBText::SetDataField(std::string fieldName) { link_->SetFieldName(std::move(fieldName)); }

void TDBText::ShowValue() {
  const db::TField* field = link_->Field();
  setText(field != nullptr ? QString::fromStdString(field->DisplayText()) : QString());
}

}  // namespace ui
