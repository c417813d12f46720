/*
 * Implements the ticket printers over the settings file beside the program. Every call opens that
 * file afresh through SettingsFile and keeps nothing between calls, so a name written by
 * SetPrinterName is what the next PrinterName, Knows, KnowsAny or Print reads. Print looks up the
 * number's name and either renders the ticket to a PDF beside the program or hands it to the
 * installed system printer of that name.
 */
#include "till/ticket_printers.h"

#include <QDateTime>
#include <QDir>
#include <QPrinterInfo>
#include <QSettings>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "report/printer.h"
#include "report/report.h"
#include "report/report_output.h"
#include "till/settings_file.h"

namespace till {
namespace {

// The key of a printer number inside the group "Printers": 3 gives "Printers/3", a child key of
// the group that KnowsAny counts.
QString Key(int printerNumber) { return QStringLiteral("Printers/%1").arg(printerNumber); }

}  // namespace

TInstalledTicketPrinters::TInstalledTicketPrinters(std::string executablePath)
    : executablePath_(std::move(executablePath)) {}

std::string TInstalledTicketPrinters::PrinterName(int printerNumber) const {
  const QSettings settings(SettingsFile(executablePath_), QSettings::IniFormat);
  // A missing key gives an empty value and so "", and a name of only spaces is trimmed to "", so
  // Knows is false for both.
  return settings.value(Key(printerNumber)).toString().trimmed().toStdString();
}

void TInstalledTicketPrinters::SetPrinterName(int printerNumber, const std::string& name) {
  QSettings settings(SettingsFile(executablePath_), QSettings::IniFormat);
  // An empty name removes the key instead of storing "", so KnowsAny no longer counts that number.
  if (name.empty())
    settings.remove(Key(printerNumber));
  else
    settings.setValue(Key(printerNumber), QString::fromStdString(name));
  // Writing at once makes a failed write show up in status() here, so it can be thrown instead of
  // being lost.
  settings.sync();
  if (settings.status() != QSettings::NoError)
    throw std::runtime_error("Kan " + SettingsFile(executablePath_).toStdString() + " niet schrijven");
}

bool TInstalledTicketPrinters::KnowsAny() const {
  QSettings settings(SettingsFile(executablePath_), QSettings::IniFormat);
  settings.beginGroup("Printers");
  return !settings.childKeys().isEmpty();
}

void TInstalledTicketPrinters::Print(int printerNumber, const std::string& destination, rep::TRepReport& ticket) {
  const QString name = QString::fromStdString(PrinterName(printerNumber));
  // The match is exact after trimming, so "pdf" in lower case is looked up as a system printer.
  if (name == kPdf) {
    const std::filesystem::path folder = std::filesystem::path(executablePath_).parent_path() / "bonnen";
    std::filesystem::create_directories(folder);
    // Millisecond precision keeps two tickets for one destination within a second apart: "Keuken"
    // gives "Keuken-yyyyMMdd-hhmmsszzz.pdf" with the current time filled in.
    const std::string file = destination + "-" +
                             QDateTime::currentDateTime().toString("yyyyMMdd-hhmmsszzz").toStdString() + ".pdf";
    rep::TRepPrinter printer;
    printer.SetDestination(rep::qrdMetafile);
    ticket.CreateReport(printer);
    printer.SavePdf((folder / file).string());
    return;
  }
  const QStringList installed = QPrinterInfo::availablePrinterNames();
  // The name must match an available printer exactly; its position in Qt's list is what
  // SetPrinterIndex is given.
  const qsizetype index = installed.indexOf(name);
  if (index < 0) throw std::runtime_error("printer " + name.toStdString() + " niet gevonden");
  ticket.PrinterSettings().SetPrinterIndex(static_cast<int>(index));
  ticket.SetShowProgress(false);
  rep::Print(ticket);
}

}  // namespace till
