// A label that shows one field of a data source's current record, in the field's display form.
#pragma once

#include <QLabel>
#include <memory>
#include <string>

namespace db {
class TDataSource;
class TFieldDataLink;
}  // namespace db

namespace ui {

class TDBText : public QLabel {
 public:
  explicit TDBText(QWidget* parent = nullptr);
  ~TDBText() override;

  db::TDataSource* DataSource() const;
  void SetDataSource(db::TDataSource* source);
  const std::string& DataField() const;
  void SetDataField(std::string fieldName);

 private:
  void ShowValue();

  std::unique_ptr<db::TFieldDataLink> link_;
};

}  // namespace ui
