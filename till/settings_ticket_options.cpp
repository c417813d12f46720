// What the settings screen sets beyond the master tables, each change stored at once: the receipt's
// options in "TICKETOPTIES" (a file without that table shows them disabled), and this machine's
// ticket printers in "zavro.ini".
#include <QCheckBox>
#include <QComboBox>
#include <QPrinterInfo>
#include <QSignalBlocker>
#include <array>
#include <memory>
#include <utility>

#include "platform/ui/error_display.h"
#include "till/data/data_module.h"
#include "till/data/own_tables.h"
#include "till/settings_widgets.h"
#include "till/ticket_printers.h"

namespace till::settings {
namespace {

// Pairs each check box caption with the TReceiptOptions member it shows, so that one loop can load
// every box and one can store every box. The order here is the boxes' order from left to right.
constexpr std::pair<const char*, bool TReceiptOptions::*> kBoxes[] = {
    {"Datum en tijd", &TReceiptOptions::dateTime},
    {"Tafel", &TReceiptOptions::table},
    {"Ober", &TReceiptOptions::waiter},
    {"Ticketnummer", &TReceiptOptions::ticketNumber},
    {"Btw per tarief", &TReceiptOptions::vatSummary}};
// Pixel widths of the boxes, matching kBoxes by index. Each box starts where the one before ends.
constexpr int kBoxWidths[] = {110, 60, 60, 110, 120};

}  // namespace

void MakeTicketOptions(QWidget* parent, const QPoint& place, std::vector<std::function<void(TDm&)>>& binders) {
  MakeLabel(parent, "Ticket :", QPoint(place.x(), place.y() + 4));
  // The boxes are held by a shared pointer because the binder, which runs later and outlives this
  // call, captures them.
  auto boxes = std::make_shared<std::array<QCheckBox*, std::size(kBoxes)>>();
  // Starting 110 pixels right of the label, the widths put the boxes at x+110, x+220, x+280, x+340
  // and x+450.
  int left = place.x() + 110;
  for (size_t i = 0; i < std::size(kBoxes); ++i) {
    QCheckBox* box = (*boxes)[i] = new QCheckBox(kBoxes[i].first, parent);
    box->setGeometry(left, place.y(), kBoxWidths[i], 24);
    left += kBoxWidths[i];
  }
  // The binder reads the stored options when it runs. It enables the boxes only if "TICKETOPTIES"
  // exists.
  binders.push_back([boxes](TDm& dm) {
    const bool stored = dm.DUDDatabase1.TableExists("TICKETOPTIES");
    const TReceiptOptions options = ReadReceiptOptions(dm);
    for (size_t i = 0; i < std::size(kBoxes); ++i) {
      QCheckBox& box = *(*boxes)[i];
      // Blocking the signals keeps the stored value, while it is being set, from firing toggled
      // and writing itself back.
      const QSignalBlocker quiet(box);
      box.setChecked(options.*kBoxes[i].second);
      box.setEnabled(stored);
      // Each toggle writes every option from the current state of all the boxes, not just the
      // toggled one. `dm` is captured by reference, so the data module must outlive the boxes.
      QObject::connect(&box, &QCheckBox::toggled, &box, ui::Guarded([boxes, &dm](bool) {
                         TReceiptOptions chosen;
                         for (size_t j = 0; j < std::size(kBoxes); ++j)
                           chosen.*kBoxes[j].second = (*boxes)[j]->isChecked();
                         WriteReceiptOptions(dm, chosen);
                       }));
    }
  });
}

// Makes one unbound combo box per printer number, 32 pixels apart vertically, each with its label.
// The binder fills them in later.
void MakeTicketPrinterChoices(QWidget* parent, const QPoint& place, int printers,
                              std::vector<std::function<void(TDm&)>>& binders) {
  std::vector<QComboBox*> choices;
  for (int number = 1; number <= printers; ++number) {
    const int top = place.y() + (number - 1) * 32;
    MakeLabel(parent, QStringLiteral("Printer %1 :").arg(number), QPoint(place.x(), top + 4));
    auto* choice = new QComboBox(parent);
    choice->setGeometry(place.x() + 90, top, 250, 26);
    choices.push_back(choice);
  }
  // Each list holds an empty entry for no printer, then "PDF", then the printers installed now.
  binders.push_back([choices](TDm& dm) {
    // A single TInstalledTicketPrinters, shared by every combo's handler, reads and writes the
    // names kept beside the executable.
    auto ticketPrinters = std::make_shared<TInstalledTicketPrinters>(dm.ExecutablePath());
    for (size_t i = 0; i < choices.size(); ++i) {
      QComboBox& choice = *choices[i];
      const int number = static_cast<int>(i) + 1;
      const QSignalBlocker quiet(choice);
      choice.addItem(QString());
      choice.addItem(TInstalledTicketPrinters::kPdf);
      choice.addItems(QPrinterInfo::availablePrinterNames());
      const QString named = QString::fromStdString(ticketPrinters->PrinterName(number));
      if (choice.findText(named) < 0) choice.addItem(named);  // a printer not installed here now
      // An empty stored name selects the empty first entry, because findText finds it and nothing
      // is added.
      choice.setCurrentText(named);
      // Each change of selection stores the name under this combo's number at once. While the list
      // is being filled, the blocker keeps this from firing.
      QObject::connect(&choice, &QComboBox::currentTextChanged, &choice,
                       ui::Guarded([ticketPrinters, number](const QString& name) {
                         ticketPrinters->SetPrinterName(number, name.toStdString());
                       }));
    }
  });
}

}  // namespace till::settings
