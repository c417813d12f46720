/*
 * Prints the current order's unsent lines, one ticket for each destination, and marks the lines
 * sent. Lines that are already sent or have no destination are skipped. The rest are grouped by
 * destination, and each destination's place and printer are read from TDoel. A 70 mm ticket is
 * built from a heading and a row for each line, and it is passed to TTicketPrinter. The group's
 * lines are marked sent only after printing succeeds. A failing destination is reported as "place:
 * message" while the other destinations still go ahead.
 */
#include "till/order_tickets.h"

#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/db/field.h"
#include "platform/db/memory_rows_dataset.h"
#include "platform/db/value_text.h"
#include "report/db_text.h"
#include "report/report.h"
#include "report/text_control.h"
#include "till/data/clock_values.h"
#include "till/data/data_module.h"
#include "till/data/order_transaction.h"

namespace till {
namespace {

// The unsent lines of one destination: their line numbers and what the ticket prints of them.
struct TDestinationLines {
  // Kept parallel to rows: rows[i] is what the ticket prints for lineNumbers[i].
  std::vector<int> lineNumbers;
  std::vector<std::vector<db::Variant>> rows;  // quantity, article, free text
};

// A null AFDRUKKEN counts as not sent.
bool Sent(const db::TDataSet& lines) {
  const db::TField& sent = lines.FieldByName("AFDRUKKEN");
  return !sent.IsNull() && sent.AsBoolean();
}

// The destination's printer number; 0 when it has none or the destination is unknown.
int PrinterOf(TDm& dm, int destination, std::string& place) {
  // Fewer than two values, or a null printer, is taken as no printer; place is written only when a
  // printer is found.
  const std::vector<db::Variant> found = dm.TDoel.Lookup("Id", {db::Variant(int32_t{destination})}, "Plaats;Printer");
  if (found.size() < 2 || db::VarIsNull(found[1])) return 0;
  place = db::VarIsNull(found[0]) ? std::string() : db::VarToString(found[0]);
  return static_cast<int>(db::VarToInt64(found[1]));
}

// Walks the current order's unsent lines that have a destination, the current line staying current.
template <typename Visit>
void ForEachUnsentLine(TDm& dm, Visit&& visit) {
  dud::TDUDTable& lines = dm.TOrderlyn;
  // The bookmark brings back the line that was current; an empty bookmark, with no line current,
  // is not restored.
  db::TBookmark bookmark = lines.GetBookmark();
  {
    // The braces end TControlsDisabled before GotoBookmark, so the return to the saved line
    // happens with controls enabled.
    db::TControlsDisabled quiet(lines);
    for (lines.First(); !lines.Eof(); lines.Next())
      if (!Sent(lines) && !lines.FieldByName("Doel").IsNull()) visit(lines.FieldByName("Doel").AsInteger());
  }
  if (!bookmark.empty()) lines.GotoBookmark(bookmark);
}

std::map<int, TDestinationLines> UnsentByDestination(TDm& dm) {
  std::map<int, TDestinationLines> byDestination;
  // The visit runs while TOrderlyn sits on the line, so its fields are that line's. std::map keeps
  // destinations in ascending id order, which is the order in which tickets are sent.
  ForEachUnsentLine(dm, [&](int destination) {
    TDestinationLines& group = byDestination[destination];
    group.lineNumbers.push_back(dm.TOrderlyn.FieldByName("LIJNNUMMER").AsInteger());
    group.rows.push_back({db::Variant(db::FloatText(dm.TOrderlyn.FieldByName("AANTAL").AsFloat()) + " x"),
                          dm.TOrderlyn.FieldByName("ARTIKEL").Value(), dm.TOrderlyn.FieldByName("Omschrijving").Value()});
  });
  return byDestination;
}

// A ticket on 70 mm paper: the heading in large type, then a band a line.
void BuildTicket(rep::TRepReport& ticket, db::TDataSet& rows, const std::vector<std::string>& heading) {
  // The page is 70 mm wide with 5 mm margins, leaving the 60 mm that the bands use.
  ticket.SetUnits(rep::TRepUnits::MM);
  rep::TRepPage& page = ticket.Page();
  page.SetPaperSize(rep::TRepPaperSize::Custom);
  page.SetWidth(70);
  page.SetLength(297);
  page.SetTopMargin(5);
  page.SetBottomMargin(5);
  page.SetLeftMargin(5);
  page.SetRightMargin(5);
  ticket.SetFont(rep::TRepFont("Arial", 14, true));
  ticket.SetDataSet(&rows);
  rep::TRepBand& title = ticket.AddBand(rep::rbTitle);
  title.Size().SetWidth(60);
  // Each heading line takes 8 mm plus 2 mm extra, so the four heading lines from SendTickets give
  // 34 mm, with labels at tops 0, 8, 16 and 24.
  title.Size().SetHeight(8.0 * static_cast<double>(heading.size()) + 2);
  double top = 0;
  for (const std::string& text : heading) {
    rep::TRepLabel& label = title.AddControl<rep::TRepLabel>();
    label.SetCaption(text);
    label.SetAutoSize(true);
    label.Size().SetLeft(0);
    label.Size().SetTop(top);
    label.Size().SetHeight(7);
    top += 8;
  }
  rep::TRepBand& detail = ticket.AddBand(rep::rbDetail);
  detail.Size().SetWidth(60);
  detail.Size().SetHeight(16);
  // Quantity takes 0–16 mm and article 17–60 mm on the first row; the free text sits on a second
  // row at 8 mm, indented 4 mm and 56 mm wide, inside the 16 mm band.
  const struct {
    const char* field;
    double left, top, width;
  } columns[] = {{"AANTAL", 0, 0, 16}, {"ARTIKEL", 17, 0, 43}, {"TEKST", 4, 8, 56}};
  for (const auto& column : columns) {
    rep::TRepDBText& text = detail.AddControl<rep::TRepDBText>();
    text.SetDataSet(&rows);
    text.SetDataField(column.field);
    text.SetWordWrap(true);
    text.SetAutoStretch(true);
    text.Size().SetLeft(column.left);
    text.Size().SetTop(column.top);
    text.Size().SetWidth(column.width);
    text.Size().SetHeight(7);
  }
}

// Marks the lines sent, all of them or none.
void MarkSent(TDm& dm, const std::vector<int>& lineNumbers) {
  dud::TDUDTable& lines = dm.TOrderlyn;
  const db::Variant order = dm.TOrders.FieldByName("NUMMER").Value();
  db::TBookmark bookmark = lines.GetBookmark();
  db::TControlsDisabled quiet(lines);
  InOrderTransaction(dm, [&] {
    for (const int number : lineNumbers) {
      // Lines are found by order and line number rather than by position; a line that is no longer
      // there is skipped.
      if (!lines.Locate("Ordernr;LIJNNUMMER", {order, db::Variant(int32_t{number})}, {})) continue;
      lines.Edit();
      lines.FieldByName("AFDRUKKEN").SetAsBoolean(true);
      lines.Post();
    }
  });
  if (!bookmark.empty()) lines.GotoBookmark(bookmark);
}

}  // namespace

// Returns true as soon as one destination with unsent lines has a printer that the printer object
// knows; this is the same test SendTickets applies before printing.
bool HasUnsentLines(TDm& dm, const TTicketPrinter& printer) {
  // Each destination once: finding its printer reads the destinations and the machine's settings.
  std::set<int> destinations;
  ForEachUnsentLine(dm, [&](int destination) { destinations.insert(destination); });
  std::string place;
  for (const int destination : destinations)
    if (printer.Knows(PrinterOf(dm, destination, place))) return true;
  return false;
}

std::vector<std::string> SendTickets(TDm& dm, TTicketPrinter& printer) {
  std::vector<std::string> failures;
  // The table and waiter are read once for all tickets; when Tverkopers is not active, the waiter
  // is printed as empty.
  const std::string table = dm.TOrders.FieldByName("TAFEL").AsString();
  const std::string waiter = dm.Tverkopers.Active() ? dm.Tverkopers.FieldByName("Naam").AsString() : "";
  for (auto& [destination, group] : UnsentByDestination(dm)) {
    std::string place;
    const int printerNumber = PrinterOf(dm, destination, place);
    // A destination without a known printer is neither printed nor reported, and its lines stay
    // unsent.
    if (!printer.Knows(printerNumber)) continue;
    try {
      db::TMemoryRowsDataSet rows;
      rows.FieldDefs().Add("AANTAL", db::ftString, 20);
      rows.FieldDefs().Add("ARTIKEL", db::ftString, 50);
      rows.FieldDefs().Add("TEKST", db::ftString, 50);
      // The rows are moved into the dataset in the order of the field definitions above: quantity,
      // article, text.
      for (std::vector<db::Variant>& row : group.rows) rows.AppendRow(std::move(row));
      rows.Open();
      rep::TRepReport ticket;
      BuildTicket(ticket, rows, {place, "Tafel: " + table, "Ober: " + waiter, db::TimeText(Now())});
      printer.Print(printerNumber, place, ticket);
      // MarkSent is reached only when printing did not throw; if it fails after printing, the
      // lines stay unsent and the failure is reported.
      MarkSent(dm, group.lineNumbers);
    } catch (const std::exception& e) {
      failures.push_back(place + ": " + e.what());
    }
  }
  return failures;
}

}  // namespace till
