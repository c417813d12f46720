// A check box that shows and edits one boolean field of a data source's current record (a null
// shows unchecked). Toggling it starts an edit of the record and writes the new value into the
// field at once; the record is stored when it is posted or left.
#pragma once

#include <QCheckBox>
#include <memory>
#include <string>

namespace db {
class TDataSource;
class TFieldDataLink;
}  // namespace db

namespace ui {

class TDBCheckBox : public QCheckBox {
 public:
  explicit TDBCheckBox(const QString& caption, QWidget* parent = nullptr);
  ~TDBCheckBox() override;

  db::TDataSource* DataSource() const;
  void SetDataSource(db::TDataSource* source);
  const std::string& DataField() const;
  void SetDataField(std::string fieldName);
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);

 protected:
  void nextCheckState() override;

 private:
  void ShowValue();

  std::unique_ptr<db::TFieldDataLink> link_;
};

}  // namespace ui
