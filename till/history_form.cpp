/*
 * Builds the history dialog: a date picker, a read-only single-row-selection table with the
 * kColumns headers, and two buttons. Changing the date reruns ShowDay, which queries AFREKENINGEN
 * for that day and fills one row per settlement, selecting the first. The preview button reads the
 * order number from column 0 through ChosenOrder and passes it to PreviewDuplicate with
 * FrmEtiket1.
 */
#include "till/history_form.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <iterator>

#include "engine/dataset/query_dataset.h"
#include "platform/db/field.h"
#include "platform/db/value_text.h"
#include "platform/ui/error_display.h"
#include "platform/ui/modal_dialog.h"
#include "till/data/data_module.h"
#include "till/form_style.h"
#include "till/receipt_duplicate.h"
#include "till/till_program.h"

namespace till {
namespace {

// The order of these headers matches both the query's field order and the cell order in ShowDay.
constexpr const char* kColumns[] = {"Nummer", "Tafel", "Ober", "Tijd", "Totaal"};

// Gives the day's value, to which ShowDay adds 1 to reach the start of the next day.
double DayValue(const QDate& day) { return *db::EncodeDate(day.year(), day.month(), day.day()); }

}  // namespace

TFrmHistoriek::TFrmHistoriek(TDm& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setWindowTitle("Historiek");
  resize(720, 560);
  setFont(style::PixelFont(16, false));
  auto* label = new QLabel("Dag :", this);
  label->setGeometry(8, 12, 60, 40);
  EdDag = new QDateEdit(this);
  EdDag->setGeometry(72, 8, 200, 48);
  EdDag->setCalendarPopup(true);
  EdDag->setDisplayFormat("dd-MM-yyyy");
  Lijst = new QTableWidget(0, static_cast<int>(std::size(kColumns)), this);
  Lijst->setGeometry(8, 64, 704, 408);
  for (int column = 0; column < Lijst->columnCount(); ++column)
    Lijst->setHorizontalHeaderItem(column, new QTableWidgetItem(kColumns[column]));
  Lijst->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  Lijst->verticalHeader()->hide();
  Lijst->verticalHeader()->setDefaultSectionSize(40);
  Lijst->setSelectionBehavior(QAbstractItemView::SelectRows);
  Lijst->setSelectionMode(QAbstractItemView::SingleSelection);
  Lijst->setEditTriggers(QAbstractItemView::NoEditTriggers);
  BtnAfdrukvoorbeeld = style::MakeButton(this, "Afdrukvoorbeeld", QRect(8, 484, 240, 68));
  BtnSluiten = style::MakeButton(this, "Sluiten", QRect(472, 484, 240, 68));
  connect(EdDag, &QDateEdit::dateChanged, this, ui::Guarded([this](const QDate& day) { ShowDay(day); }));
  connect(BtnAfdrukvoorbeeld, &QPushButton::clicked, this, ui::Guarded([this](bool) {
            // With no row chosen, ChosenOrder is 0 and the button does nothing.
            if (ChosenOrder() != 0) PreviewDuplicate(dm_, *FrmEtiket1, ChosenOrder());
          }));
  connect(BtnSluiten, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmHistoriek::Execute(TDm& dm, QWidget* parent) {
  TFrmHistoriek dialog(dm, parent);
  // setDate only triggers ShowDay through dateChanged when the date differs from the picker's
  // current one; the direct call fills the list in either case.
  dialog.EdDag->setDate(QDate::currentDate());
  dialog.ShowDay(QDate::currentDate());
  ui::ShowModal(dialog);
}

void TFrmHistoriek::ShowDay(const QDate& day) {
  // The list is emptied first, so it is empty even when the table does not exist.
  Lijst->setRowCount(0);
  if (!dm_.DUDDatabase1.TableExists("AFREKENINGEN")) return;
  dud::TDUDQuery settlements;
  settlements.SetDatabaseName(dm_.DUDDatabase1.DatabaseName());
  // The query is read-only and reaches the data module's database through its name.
  settlements.SetReadOnly(true);
  settlements.SetSQL({"select ORDERNR, TAFEL, VERKOPER, TIJDSTIP, TOTAALINCL from AFREKENINGEN",
                      "where TIJDSTIP >= :van and TIJDSTIP < :tot", "order by TIJDSTIP"});
  // Parameters are set by position, :van first and :tot second. The range from the day to the next
  // day is half-open, so a settlement stamped exactly at the next midnight belongs to the next day
  // only.
  settlements.Params().Items(0).SetAsDateTime(DayValue(day));
  settlements.Params().Items(1).SetAsDateTime(DayValue(day) + 1);
  settlements.Open();
  for (; !settlements.Eof(); settlements.Next()) {
    const int row = Lijst->rowCount();
    Lijst->insertRow(row);
    const QString cells[] = {
        QString::fromStdString(settlements.FieldByName("ORDERNR").AsString()),
        QString::fromStdString(settlements.FieldByName("TAFEL").AsString()),
        QString::fromStdString(settlements.FieldByName("VERKOPER").AsString()),
        QString::fromStdString(db::TimeText(settlements.FieldByName("TIJDSTIP").AsDateTime())),
        QString::fromStdString(db::CurrencyText(settlements.FieldByName("TOTAALINCL").AsCurrency()))};
    for (int column = 0; column < Lijst->columnCount(); ++column)
      Lijst->setItem(row, column, new QTableWidgetItem(cells[column]));
  }
  // Selecting the first row lets ChosenOrder give the earliest settlement without a tap.
  if (Lijst->rowCount() > 0) Lijst->selectRow(0);
}

int TFrmHistoriek::ChosenOrder() const {
  const int row = Lijst->currentRow();
  // currentRow is negative when nothing is chosen. Otherwise, the number comes from the text of
  // column 0, and toInt gives 0 for text that is not a number.
  return row < 0 ? 0 : Lijst->item(row, 0)->text().toInt();
}

}  // namespace till
