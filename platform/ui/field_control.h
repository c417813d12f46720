// What every control that shows one field of a data source's current record has in common: the
// field's data link, the binding to a data source and a field name, and showing the value anew
// whenever the record, the field or the dataset's state changes. The control supplies ShowValue.
#pragma once

#include <string>
#include <utility>

#include "platform/db/data_link.h"
#include "platform/db/field.h"

namespace ui {

// The longest text a line edit lets be typed for `field`: a string field's size, otherwise the line
// edit's own limit.
inline int TypedTextLimit(const db::TField* field) {
  return field != nullptr && field->DataType() == db::ftString && field->Size() > 0 ? field->Size() : 32767;
}

template <typename Widget>
class TFieldControl : public Widget {
 public:
  template <typename... Args>
  explicit TFieldControl(Args&&... args) : Widget(std::forward<Args>(args)...) {
    link_.OnDataChange = [this] { ShowValue(); };
    link_.OnActiveChange = [this] { ShowValue(); };
  }
  ~TFieldControl() override {
    // The control is half gone: nothing may be shown any more.
    link_.OnDataChange = nullptr;
    link_.OnActiveChange = nullptr;
    link_.OnUpdateData = nullptr;
    link_.SetDataSource(nullptr);
  }

  db::TDataSource* DataSource() const { return link_.DataSource(); }
  void SetDataSource(db::TDataSource* source) {
    link_.SetDataSource(source);
    ShowValue();
  }
  const std::string& DataField() const { return link_.FieldName(); }
  void SetDataField(std::string fieldName) { link_.SetFieldName(std::move(fieldName)); }
  // A read-only control shows the field and never changes it.
  bool ReadOnly() const { return link_.ReadOnly(); }

 protected:
  virtual void ShowValue() = 0;

  db::TFieldDataLink link_;
};

}  // namespace ui
