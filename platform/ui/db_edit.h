// A text field that shows and edits one field of a data source's current record. Typing into it
// starts an edit of the record; the text is written into the field when the record is posted or
// left, or when the field loses the focus. Escape drops the change and shows the stored value.
#pragma once

#include <QLineEdit>
#include <functional>
#include <memory>
#include <string>

namespace db {
class TDataSource;
class TFieldDataLink;
}  // namespace db

namespace ui {

class TDBEdit : public QLineEdit {
 public:
  explicit TDBEdit(QWidget* parent = nullptr);
  ~TDBEdit() override;

  db::TDataSource* DataSource() const;
  void SetDataSource(db::TDataSource* source);
  const std::string& DataField() const;
  void SetDataField(std::string fieldName);
  // A read-only edit shows the field and never changes it.
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);

  // Sees every character typed, before the edit does: it may replace the character, or drop it
  // by setting it to QChar().
  std::function<void(QChar& key)> OnKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ShowValue();
  void TextEdited();

  std::unique_ptr<db::TFieldDataLink> link_;
};

}  // namespace ui
