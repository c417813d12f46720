// A drop-down list of one field (ListField) of every record of a dataset (ListSource), in the
// dataset's order. Picking a row makes that row the list dataset's current record and its KeyField
// value the box's KeyValue and its text the box's Text; before any pick both are empty. The list is
// read afresh each time it opens, and reading it leaves the dataset on the record it was on.
// OnDropDown runs just before the list opens; OnCloseUp runs each time the list closes, whether a
// row was picked or not, from the event loop once the pick is applied.
//
// Bound to a field (DataSource and DataField), the box shows the list text of the row whose key
// equals the field's value, and a pick starts an edit of the record and writes the key into the
// field.
#pragma once

#include <QComboBox>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/variant.h"
#include "platform/ui/field_control.h"

namespace ui {

class TDBLookupComboBox : public TFieldControl<QComboBox> {
 public:
  explicit TDBLookupComboBox(QWidget* parent = nullptr);
  ~TDBLookupComboBox() override;

  db::TDataSource* ListSource() const;
  void SetListSource(db::TDataSource* source);
  const std::string& ListField() const { return listField_; }
  void SetListField(std::string fieldName) { listField_ = std::move(fieldName); }
  const std::string& KeyField() const { return keyField_; }
  void SetKeyField(std::string fieldName) { keyField_ = std::move(fieldName); }

  // The key shown: the picked row's key (bound: the field's value when it is listed); Null before
  // any pick.
  db::Variant KeyValue() const;
  // The shown row's ListField text; "" before any pick.
  std::string Text() const { return currentText().toStdString(); }

  void showPopup() override;

  std::function<void()> OnDropDown;
  std::function<void()> OnCloseUp;

 protected:
  // Bound: shows the list text of the field's value.
  void ShowValue() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Fills the list from the dataset and keeps the picked key picked where it is still listed.
  void ReadList();
  void Picked(int row);

  db::TDataLink listLink_;
  std::string listField_;
  std::string keyField_;
  std::vector<db::Variant> keys_;  // one per list row
  QWidget* popup_ = nullptr;       // the list's window, watched for closing
};

}  // namespace ui
