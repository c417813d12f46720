// The settings screen: the master data of the till (articles, waiters, tables, the shop's
// defaults, destinations, texts, zones and groups) edited directly in the data module's tables
// through data-bound controls, one tab per kind. Only the article tab has logic of its own: a new
// article is stored with "Bevestig" once its groups, destination, code and price are filled in,
// and the record rules of the data module check its groups. The screen sees every key before its
// controls: Enter moves to the next control as the tab key does.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace ui {
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBNavigator;
}  // namespace ui

namespace till {

class TDm;

class TFrmInstellingen : public QDialog {
 public:
  explicit TFrmInstellingen(QWidget* parent = nullptr);
  // Takes the article count label and the sub-group panel back from the data module.
  ~TFrmInstellingen() override;

  // Binds every tab to the data module, which then shows the article count and hides the sub-group
  // panel through this screen.
  void BindData(TDm& dm);

  // Opens a fresh screen modally, published as FrmInstellingen while it is open.
  static void Execute(TDm& dm, QWidget* parent);

  // Handlers.
  void FormActivate();
  // True when the key was taken (Enter: the focus moves on).
  bool FormKeyPress(const QKeyEvent& event);
  void Button1Click();
  void OpslaanClick();
  void EditZoekChange();
  void EditZoekClick();
  // True when the key was taken (up and down move through the articles).
  bool EditZoekKeyDown(const QKeyEvent& event);
  void DBEdit1KeyPress(QChar& key);
  void AlleenCijfers(QChar& key);
  void DBLookupComboBox1CloseUp();
  void DBLookupComboBox2CloseUp();
  void DBLookupComboBox4CloseUp();
  void Button2Click();

  QWidget* Panel1;
  QPushButton* BitBtnOK;
  QTabWidget* PageControl1;

  // Tab "Artikelen".
  ui::TDBNavigator* DBNavigator1;
  QPushButton* Button1;  // "Nieuw"
  QPushButton* Opslaan;  // "Bevestig"
  QLineEdit* EditZoek;
  ui::TDBEdit* DBEdit1;                       // article code
  ui::TDBLookupComboBox* DBLookupComboBox1;   // main group
  ui::TDBLookupComboBox* DBLookupComboBox2;   // sub group, unbound
  QLabel* LblAantal;
  ui::TDBEdit* DBEdit4;                       // price
  ui::TDBLookupComboBox* DBLookupComboBox5;   // destination
  ui::TDBLookupComboBox* DBLookupComboBox3;   // VAT code
  ui::TDBEdit* DBEdit3;                       // VAT code as stored
  ui::TDBGrid* DBGrid1;

  // Tab "Standaard instellingen": the VAT code of new articles.
  ui::TDBLookupComboBox* DBLookupComboBox4;

  // Tab "Groepen".
  QPushButton* Button2;  // "Wijzigen"
  QWidget* Panel3;       // the sub group's name and main group
  ui::TDBEdit* EdWijzigOmschrijving;
  ui::TDBLookupComboBox* LookupWijzigHoofdgroep;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildArtikelen(QWidget* tab);
  void BindArtikelen(TDm& dm);
  // The other tabs (settings_tabs.cpp); each leaves the binding of its controls in binders_.
  void BuildOtherTabs();
  void BuildStandaard(QWidget* tab);
  void BuildGroepen(QWidget* tab);
  QWidget* AddTab(const char* caption);

  TDm* dm_ = nullptr;
  std::vector<std::function<void(TDm&)>> binders_;
};

}  // namespace till
