/*
 * Builds the day-closing dialog at fixed pixel geometry and wires its three report buttons,
 * through ui::Guarded, to handlers that gather report lines from the data module and pass them to
 * Show. Show puts the name from TDefault above the given titles, builds a TClosingReport on
 * receipt paper or on A4 according to CbA4, and hands it to ShowReport, which is the print preview
 * unless it is replaced. FollowLastClosing keeps the Z-number spin box and the duplicate button in
 * step with the last stored closing; it runs at construction and again after each Z is taken.
 */
#include "till/day_closing_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <utility>

#include "engine/dataset/database_prompts.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/ui/error_display.h"
#include "platform/ui/modal_dialog.h"
#include "report/report_output.h"
#include "till/closing_report.h"
#include "till/data/clock_values.h"
#include "till/data/data_module.h"
#include "till/form_style.h"

namespace till {

TFrmDagafsluiting::TFrmDagafsluiting(TDm& dm, QWidget* parent)
    : QDialog(parent), ShowReport([](rep::TRepReport& report) { rep::Preview(report); }), dm_(dm) {
  setWindowTitle("Dagafsluiting");
  setFixedSize(520, 330);
  setFont(style::PixelFont(16, true));
  BtnX = style::MakeButton(this, "X-rapport", QRect(8, 8, 248, 80));
  BtnZ = style::MakeButton(this, "Z-rapport", QRect(264, 8, 248, 80));
  BtnDuplicaat = style::MakeButton(this, "Z opnieuw afdrukken", QRect(8, 100, 248, 80));
  auto* label = new QLabel("Z nr. :", this);
  label->setGeometry(264, 120, 80, 40);
  EdZNummer = new QSpinBox(this);
  EdZNummer->setGeometry(344, 116, 168, 48);
  CbA4 = new QCheckBox("Op A4", this);
  CbA4->setGeometry(8, 196, 248, 40);
  BtnSluiten = style::MakeButton(this, "Sluiten", QRect(264, 242, 248, 80));
  connect(BtnX, &QPushButton::clicked, this, ui::Guarded([this](bool) { BtnXClick(); }));
  connect(BtnZ, &QPushButton::clicked, this, ui::Guarded([this](bool) { BtnZClick(); }));
  connect(BtnDuplicaat, &QPushButton::clicked, this, ui::Guarded([this](bool) { BtnDuplicaatClick(); }));
  connect(BtnSluiten, &QPushButton::clicked, this, &QDialog::accept);
  FollowLastClosing();
}

void TFrmDagafsluiting::Execute(TDm& dm, QWidget* parent) {
  TFrmDagafsluiting dialog(dm, parent);
  ui::ShowModal(dialog);
}

void TFrmDagafsluiting::FollowLastClosing() {
  const int last = LastClosing(dm_).first;
  // When no closing exists yet (last is 0), the range is 0..0 and reprinting is disabled.
  // Otherwise any stored number can be chosen: with last 3, the range is 1..3 and the box starts
  // at 3.
  EdZNummer->setRange(last == 0 ? 0 : 1, last);
  EdZNummer->setValue(last);
  BtnDuplicaat->setEnabled(last > 0);
}

void TFrmDagafsluiting::Show(std::vector<std::string> titles, const TReportLines& lines) {
  // Inserting the name in front moves the caller's first title to index 1, and that title becomes
  // the report title. For example, {"X-rapport"} becomes {name, "X-rapport"}, titled "X-rapport".
  titles.insert(titles.begin(), dm_.TDefault.FieldByName("Naam").AsString());
  TClosingReport closing(titles, lines, CbA4->isChecked());
  closing.Report.SetReportTitle(titles[1]);
  ShowReport(closing.Report);
}

void TFrmDagafsluiting::BtnXClick() {
  // The X report takes the second value LastClosing returns as its start and runs to Now(); it
  // only computes, and stores nothing.
  Show({"X-rapport"}, ClosingLines(ComputeClosing(dm_, LastClosing(dm_).second, Now())));
}

void TFrmDagafsluiting::BtnZClick() {
  // Declining calls db::Abort, which ends the handler before TakeZ runs; the test checks that the
  // last closing number then stays 0 and no report is shown.
  if (!dud::DatabasePrompts().Confirm("Dagafsluiting nemen ? De periode wordt afgesloten.")) db::Abort();
  const auto [number, lines] = TakeZ(dm_, Now());
  // The spin box and the duplicate button are updated before the report is shown, so the new
  // number can already be chosen for a reprint.
  FollowLastClosing();
  Show({"Z-rapport " + std::to_string(number)}, lines);
}

void TFrmDagafsluiting::BtnDuplicaatClick() {
  const int number = EdZNummer->value();
  // "DUPLICAAT" follows the report title as a second title line, under the name that Show puts
  // first.
  Show({"Z-rapport " + std::to_string(number), "DUPLICAAT"}, StoredClosingLines(dm_, number));
}

}  // namespace till
