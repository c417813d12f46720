// A drop-down list of one field (ListField) of every record of a dataset (ListSource), in the
// dataset's order. Picking a row makes that row's KeyField value the box's KeyValue and its text
// the box's Text; before any pick both are empty. The list is read afresh each time it opens, and
// reading it leaves the dataset on the record it was on. OnCloseUp runs each time the list
// closes, whether a row was picked or not, from the event loop once the pick is applied.
#pragma once

#include <QComboBox>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/variant.h"

namespace db {
class TDataLink;
class TDataSource;
}  // namespace db

namespace ui {

class TDBLookupComboBox : public QComboBox {
 public:
  explicit TDBLookupComboBox(QWidget* parent = nullptr);
  ~TDBLookupComboBox() override;

  db::TDataSource* ListSource() const;
  void SetListSource(db::TDataSource* source);
  const std::string& ListField() const { return listField_; }
  void SetListField(std::string fieldName) { listField_ = std::move(fieldName); }
  const std::string& KeyField() const { return keyField_; }
  void SetKeyField(std::string fieldName) { keyField_ = std::move(fieldName); }

  // The picked row's key; Null before any pick.
  db::Variant KeyValue() const;
  // The picked row's ListField text; "" before any pick.
  std::string Text() const { return currentText().toStdString(); }

  void showPopup() override;

  std::function<void()> OnCloseUp;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Fills the list from the dataset and keeps the picked key picked where it is still listed.
  void ReadList();

  std::unique_ptr<db::TDataLink> link_;
  std::string listField_;
  std::string keyField_;
  std::vector<db::Variant> keys_;  // one per list row
  QWidget* popup_ = nullptr;       // the list's window, watched for closing
};

}  // namespace ui
