// The sales screen, the till's main window. It holds no data of its own: its grids and labels show
// the current records of the data module's datasets. Its panels are shown and hidden as the waiter
// moves through the screen's states; the window sees every key before its controls do.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/application.h"

class QAction;
class QChar;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class TDBGrid;
class TDBText;
class TRecordGrid;
}  // namespace ui

namespace till {

class TDm;
class TTicketPrinter;

class TFrmMain : public QMainWindow, public ui::TKeyPreview {
 public:
  TFrmMain();
  ~TFrmMain() override;

  // Binds the grids and labels to the data module's data sources.
  void BindData(TDm& dm);

  // The room the screen's panels take as designed, menu bar included.
  QSize DesignExtent() const { return designExtent_; }
  // From the next layout on the window covers `screen` instead of the work area.
  void UseWholeScreen(const QRect& screen) { wholeScreen_ = screen; }

  // Navigation between the screen's states: waiters, zones, a zone's open orders, an order.
  // FormActivate lays the screen out and leads to the waiters; it runs when the window is first
  // shown and whenever the waiter comes back from another window of the till that is not modal.
  void FormActivate();
  // Function keys act as a tap on their button would, whatever is shown.
  void FormKeyDown(const QKeyEvent& event);
  void BtnVerkoperClick();
  void DBCtrlGrid4Click();  // a waiter was tapped
  void DBCtrlGrid6Click();  // a zone was tapped
  void DBCtrlGrid5Click();  // an open order was tapped
  void DBCtrlGrid3Click();  // a main group was tapped
  void DBCtrlGrid2Click();  // a sub group was tapped
  // Loads the current main group's sub groups, the first one current.
  void selgroep();
  // Loads the articles of the current main group at the sub-group grid's position.
  void Subgroep();

  // Order entry: an article tap adds a line or counts it up; the keypad changes the current
  // line's quantity, discount or text.
  void DBCtrlGrid1Click();  // an article was tapped
  void DigitClick(int digit);
  void nulClick();
  void puntClick();
  void BitBtn17Click();        // "wis": clears the value
  void BitBtn5Click();         // quantity mode, F1
  void BitBtn25Click();        // discount mode, F2
  void BtnToetsenbordClick();  // text mode and the keyboard, F5
  // The key filter of EdDoel: a null `key` is dropped.
  void EdDoelKeyPress(QChar& key);
  void BtnWijzigenClick();  // shows the keypad in place of the order's buttons
  void BtnBevestigClick();  // applies the value and leaves the keypad, F9
  // Works out the current line's NETTO and LYNTOTAAL, then the order's totals; part of the step
  // that changed the line (ChangeLineInOneStep).
  void BerekenLijnTotaal();

  // Actions of the order's buttons and of their function keys.
  void BtnNieuwClick();      // a new order, F6
  void BtnAfrekenenClick();  // settle the current order, F10
  void SpeedButton1Click();  // "Print": the receipt's preview
  // "Bestel", F8: the current order's unsent lines go to their destinations' printers. Without
  // ticket printers the button is blank and does nothing.
  void BtnBestelClick();
  // "Verplaats": the whole order, or the lines chosen, to another table (its open order or a new
  // one). "Samenvoegen": another open order of the zone joins this one. "Splits": the lines chosen
  // go to an order of their own that is settled at once, or the whole bill is paid in equal shares.
  void BtnVerplaatsClick();
  void BtnSamenvoegenClick();
  void BtnSplitsClick();
  // Settles the current order paid in `shares` equal shares, a payment screen and a receipt each.
  void SettleInShares(int shares);
  // "Obers", F4: leaving an order that has unsent lines asks whether to send them first.
  void LeaveOrderClick();
  // Where tickets go (the machine's printers unless a test says otherwise).
  void SetTicketPrinter(std::unique_ptr<TTicketPrinter> printer);
  // Shows the current order's VAT rates and VAT per rate in Label2 and Label3.
  void ShowBtwSplit();
  // The Order state for the current order, named `table`: its lines, labels and the first main
  // group's articles.
  void ShowOrder(const QString& table);
  // The Order state for the current order, in its own zone.
  void ShowCurrentOrder();

  // Panels, in drawing order (a later one covers an earlier one).
  QWidget* PnlCijfers;
  QWidget* PnlArtikelen;
  QWidget* PnlBoven;
  QWidget* PnlVerkopers;
  QWidget* PnlOrdersPerVerkoper;
  QWidget* PnlOrderlyn;
  QWidget* PnlZones;
  QWidget* PnlKnoppen;

  // Choice grids: articles, sub groups, main groups, waiters, open orders, zones.
  ui::TRecordGrid* DBCtrlGrid1;
  ui::TRecordGrid* DBCtrlGrid2;
  ui::TRecordGrid* DBCtrlGrid3;
  ui::TRecordGrid* DBCtrlGrid4;
  ui::TRecordGrid* DBCtrlGrid5;
  ui::TRecordGrid* DBCtrlGrid6;
  QWidget* Panel2;

  // Top bar.
  QPushButton* BtnVerkoper;
  QPushButton* BtnNieuw;
  QLabel* LblVerkopernaam;
  QLabel* LblZone;
  QLabel* LblTafel;
  QWidget* PnlDisplay;
  ui::TDBText* DisplayAantal;
  ui::TDBText* DisplayArtikel;
  ui::TDBText* DisplayLyntotaal;

  // Totals of the current order.
  ui::TDBText* TotaalText;
  ui::TDBText* Btw1Text;
  ui::TDBText* TotaalInclText;
  QLabel* Label2;
  QLabel* Label3;
  // The current order's lines, and the buttons that go to its first, prior, next and last line.
  ui::TDBGrid* DBGrid1;
  QWidget* PnlNavigatie;
  QPushButton* BitBtn4;
  QPushButton* BitBtn9;
  QPushButton* BitBtn10;
  QPushButton* BitBtn14;

  // Action buttons.
  QPushButton* BtnUit;
  QPushButton* BtnWijzigen;
  QPushButton* SpeedButton8;
  QPushButton* BtnAfrekenen;
  QPushButton* SpeedButton1;
  QPushButton* BtnBestel;
  QPushButton* BtnVerplaats;
  QPushButton* BtnSamenvoegen;
  QPushButton* BtnSplits;

  // The keypad on PnlCijfers: the entry mode (LblDoel's caption) and the value being typed.
  QLabel* LblDoel;
  QLineEdit* EdDoel;
  QPushButton* BtnToetsenbord;
  QPushButton* BitBtn17;
  QPushButton* BtnBevestig;
  // Digits 1 to 9, in order.
  QPushButton* BitBtn1;
  QPushButton* BitBtn6;
  QPushButton* BitBtn11;
  QPushButton* BitBtn2;
  QPushButton* BitBtn7;
  QPushButton* BitBtn12;
  QPushButton* BitBtn3;
  QPushButton* BitBtn8;
  QPushButton* BitBtn13;
  QPushButton* nul;
  QPushButton* punt;
  QPushButton* min;
  QPushButton* Plus;
  QPushButton* BitBtn5;
  QPushButton* BitBtn25;

  QAction* Instellingen1;
  // "&Bestand" > "&Historiek": settled orders of a day and their duplicate receipts.
  QAction* Historiek1;
  // "&Bestand" > "&Dagafsluiting", behind the settings password: X and Z reports.
  QAction* Dagafsluiting1;
  // "&Bestand" > "&Instellingen": the settings screen, behind its password.
  void Instellingen1Click();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void PreviewKeyPress(const QKeyEvent& event) override { FormKeyDown(event); }

 private:
  void BuildTopBar();
  void BuildChoiceGrids();
  void BuildTotals();
  void BuildOrderLines();
  void BuildButtons();
  void BuildKeypad();
  void ConnectHandlers();
  // Changes the keypad's entry mode and clears the value.
  void SetEntryMode(const QString& caption);
  void AppendToDoel(const QString& text);
  // Stores the keypad's value in the current line as the mode says.
  void ApplyToCurrentLine(const QString& mode, const QString& value);
  // One step of order entry: `change` of the current line, then BerekenLijnTotaal, in one
  // transaction (InOrderTransaction), and then the VAT split of what is stored. A failure leaves
  // the order and its lines as stored before the step and goes on to the caller.
  void ChangeLineInOneStep(const std::function<void()>& change);

  TDm* dm_ = nullptr;
  std::unique_ptr<TTicketPrinter> ticketPrinter_;
  QSize designExtent_;
  std::optional<QRect> wholeScreen_;
  // Whether FormActivate has run since the window was shown or another window of the till that
  // is not modal took over: without a window manager no activation comes to say so, and with one
  // showing and activating must not lay out twice. A modal dialog does not count: closing it
  // returns to the screen as it was.
  bool laidOut_ = false;
};

}  // namespace till
