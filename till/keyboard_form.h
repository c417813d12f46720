// The on-screen keyboard: builds a free text from letter, digit and sign keys, the words " MET " and
// " ZONDER ", and the ready-made texts of "Teksten". Every key appends to the end of the text; only
// "Tekst Wissen" removes, and it removes everything. The caller reads the text when the dialog
// closed with OK; any other way of closing is a Cancel.
#pragma once

#include <QDialog>
#include <optional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class TDBLookupComboBox;
}

namespace till {

class TDm;

class TFrmKeyboard : public QDialog {
 public:
  explicit TFrmKeyboard(QWidget* parent = nullptr);

  // Lists the texts of the data module's "Teksten".
  void BindData(TDm& dm);

  // Opens a fresh keyboard modally, published as FrmKeyboard while it is open; the text built when
  // it closed with OK.
  static std::optional<QString> Execute(TDm& dm, QWidget* parent);

  // Appends to the end of the text being built.
  void AppendText(const QString& text);

  QLineEdit* Edit1;
  QPushButton* BitBtn2;  // "Tekst Wissen"
  QPushButton* BitBtn1;  // OK
  QGroupBox* GroupBox1;
  QRadioButton* RBZonder;
  QRadioButton* RBMet;
  ui::TDBLookupComboBox* DBLookupComboBox1;
  QWidget* Panel1;
  QPushButton* SpaceBar;

 private:
  void BuildTextRow();
  void BuildGroup();
  void BuildKeys();
};

}  // namespace till
