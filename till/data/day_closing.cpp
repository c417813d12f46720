/*
 * Computes the day-closing figures of a period with SQL over settlements, history lines, payments
 * and open orders, and turns them into caption/value report lines. ComputeClosing fills one
 * TClosingFigures through the Add helpers, and each helper runs a single query through ForEachRow
 * with the period's bounds. TakeZ starts the period at the end of the last stored closing, refuses
 * a period with nothing settled, and then writes one closing row plus one row per VAT rate in a
 * single transaction. The printed lines are stored as tab- and newline-separated text, which
 * StoredClosingLines splits back.
 */
#include "till/data/day_closing.h"

#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "engine/dataset/query_dataset.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/value_text.h"
#include "till/data/data_module.h"
#include "till/data/own_tables.h"

namespace till {
namespace {

// Runs `sql` with the period's bounds as :van and :tot and calls `row` on each result row.
template <typename Row>
void ForEachRow(TDm& dm, std::vector<std::string> sql, double from, double to, Row&& row) {
  // Every call builds its own read-only query on the module's database name.
  dud::TDUDQuery query;
  query.SetDatabaseName(dm.DUDDatabase1.DatabaseName());
  query.SetReadOnly(true);
  query.SetSQL(std::move(sql));
  // Parameters are set only when the SQL names them. The lower bound is exclusive (> :van) and the
  // upper inclusive (<= :tot), so two periods that share a boundary never both count a settlement.
  if (db::TParam* after = query.Params().FindParam("van")) after->SetAsDateTime(from);
  if (db::TParam* upTo = query.Params().FindParam("tot")) upTo->SetAsDateTime(to);
  query.Open();
  for (; !query.Eof(); query.Next()) row(query);
}

// sum() over no rows yields null, which counts as 0 here.
long double Amount(const db::TField& field) { return field.IsNull() ? 0 : field.AsCurrency(); }

std::string Money(long double amount) { return db::CurrencyText(static_cast<double>(RoundToCents(amount))); }

// Settlements of the period: their count and total, and per settling waiter.
void AddSettlements(TDm& dm, TClosingFigures& figures) {
  ForEachRow(dm,
             {"select VERKOPER, count(*) as AANTAL, sum(TOTAALINCL) as TOTAAL from AFREKENINGEN",
              "where TIJDSTIP > :van and TIJDSTIP <= :tot group by VERKOPER order by VERKOPER"},
             figures.from, figures.to, [&](dud::TDUDQuery& row) {
               // Counts and totals add up over the waiter rows unrounded; the total is rounded
               // only when it is printed or stored.
               const long double total = Amount(row.FieldByName("TOTAAL"));
               figures.orders += row.FieldByName("AANTAL").AsInteger();
               figures.total += total;
               // The SQL orders waiters by name, so "Els" comes before "Jan".
               figures.waiters.push_back({row.FieldByName("VERKOPER").AsString(), RoundToCents(total)});
             });
}

// The settled lines of the period by main group and VAT code: the VAT per rate, the groups'
// turnover including VAT and the discounts.
void AddLines(TDm& dm, TClosingFigures& figures) {
  TVatByRate byRate;
  std::map<int, long double> byGroup;
  ForEachRow(dm,
             {"select H.GROEP, H.BTW, sum(H.LYNTOTAAL) as LYNTOTAAL, sum(H.NETTO * H.AANTAL) as BRUTO",
              "from HISTORIEK H, AFREKENINGEN A",
              "where H.Ordernr = A.ORDERNR and A.TIJDSTIP > :van and A.TIJDSTIP <= :tot", "group by H.GROEP, H.BTW"},
             figures.from, figures.to, [&](dud::TDUDQuery& row) {
               const long double total = Amount(row.FieldByName("LYNTOTAAL"));
               const db::TField& group = row.FieldByName("GROEP");
               // A null group is collected under 0. byRate.Add returns the line's amount including
               // VAT. For example, a "06" line of 9.00 adds 9.54 to its group, while "21" and "12"
               // lines of 10.00 and 12.10 add 22.10 unchanged.
               byGroup[group.IsNull() ? 0 : group.AsInteger()] += byRate.Add(dm, row.FieldByName("BTW").AsString(), total);
               // The discount is the gross amount minus the line total: a price of 10 with
               // quantity 1 and 10 % off gives 10 − 9.00 = 1.00.
               figures.discounts += Amount(row.FieldByName("BRUTO")) - total;
             });
  figures.rates = byRate.Rates();
  // The std::map walks the group ids in ascending order. Lines without a group (id 0) come first
  // and show as "(geen groep)" unless THoofdgroep has a name for Id 0.
  for (const auto& [id, amount] : byGroup) {
    const std::vector<db::Variant> name = dm.THoofdgroep.Lookup("Id", {db::Variant(int32_t{id})}, "Naam");
    figures.groups.push_back(
        {name.empty() || db::VarIsNull(name[0]) ? "(geen groep)" : db::VarToString(name[0]), RoundToCents(amount)});
  }
  // Rounded once, after every row has been added, rather than per row.
  figures.discounts = RoundToCents(figures.discounts);
}

void AddPayments(TDm& dm, TClosingFigures& figures) {
  // The join with AFREKENINGEN keeps only payments of settlements inside the period. A settlement
  // later than :tot contributes nothing, even though its payments are stored.
  ForEachRow(dm,
             {"select P.BETAALWIJZE, sum(P.BEDRAG) as BEDRAG from BETALINGEN P, AFREKENINGEN A",
              "where P.ORDERNR = A.ORDERNR and A.TIJDSTIP > :van and A.TIJDSTIP <= :tot",
              "group by P.BETAALWIJZE order by P.BETAALWIJZE"},
             figures.from, figures.to, [&](dud::TDUDQuery& row) {
               const long double amount = RoundToCents(Amount(row.FieldByName("BEDRAG")));
               figures.methods.push_back({row.FieldByName("BETAALWIJZE").AsString(), amount});
             });
}

void AddOpenOrders(TDm& dm, TClosingFigures& figures) {
  // The SQL names neither :van nor :tot, so open orders are counted over the whole table, whatever
  // the period.
  ForEachRow(dm, {"select count(*) as AANTAL, sum(TOTAALINCL) as TOTAAL from ORDERS where BETAALD = FALSE"},
             figures.from, figures.to, [&](dud::TDUDQuery& row) {
               figures.openOrders = row.FieldByName("AANTAL").AsInteger();
               figures.openValue = RoundToCents(Amount(row.FieldByName("TOTAAL")));
             });
}

// Lines split back unchanged only while no caption holds a tab and no caption or value holds a
// newline.
std::string JoinLines(const TReportLines& lines) {
  std::string text;
  for (const auto& [caption, value] : lines) text += caption + '\t' + value + '\n';
  return text;
}

TReportLines SplitLines(const std::string& text) {
  TReportLines lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    const size_t tab = line.find('\t');
    // A line without a tab becomes a caption with an empty value, the same as a heading.
    lines.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
  }
  return lines;
}

}  // namespace

TClosingFigures ComputeClosing(TDm& dm, double from, double to) {
  TClosingFigures figures;
  figures.from = from;
  figures.to = to;
  // Without AFREKENINGEN the settled figures stay zero and only the open orders are filled.
  // BETALINGEN is optional in the same way.
  if (dm.DUDDatabase1.TableExists("AFREKENINGEN")) {
    AddSettlements(dm, figures);
    AddLines(dm, figures);
    if (dm.DUDDatabase1.TableExists("BETALINGEN")) AddPayments(dm, figures);
  }
  AddOpenOrders(dm, figures);
  return figures;
}

// Last() takes the last record in the table's order. A missing or empty table gives {0, 0}, and a
// from of 0 then admits every settlement because TIJDSTIP > 0.
std::pair<int, double> LastClosing(TDm& dm) {
  const std::unique_ptr<dud::TDUDTable> closings = OpenOwnTable(dm, "TDagafsluitingen");
  if (closings == nullptr || closings->IsEmpty()) return {0, 0};
  closings->Last();
  return {closings->FieldByName("NUMMER").AsInteger(), closings->FieldByName("TOT").AsDateTime()};
}

TReportLines ClosingLines(const TClosingFigures& figures) {
  // A from of 0 prints as "begin" instead of a date.
  TReportLines lines = {{"Van", figures.from == 0 ? "begin" : db::DateTimeText(figures.from)},
                        {"Tot", db::DateTimeText(figures.to)},
                        {"Afgerekend", std::to_string(figures.orders)},
                        {"Totaal incl. btw", Money(figures.total)},
                        {"Btw per tarief", ""}};
  for (const TVatRate& rate : figures.rates) {
    const std::string percent = db::FloatText(rate.percentage) + "% ";
    lines.push_back({percent + "excl.", Money(rate.excluding)});
    lines.push_back({percent + "btw", Money(rate.vat)});
    lines.push_back({percent + "incl.", Money(rate.including)});
  }
  lines.push_back({"Per ober", ""});
  for (const TNamedAmount& waiter : figures.waiters) lines.push_back({waiter.name, Money(waiter.amount)});
  lines.push_back({"Per hoofdgroep", ""});
  for (const TNamedAmount& group : figures.groups) lines.push_back({group.name, Money(group.amount)});
  // Only a period with payments has this part, so that a till that asks for none reports as before.
  if (!figures.methods.empty()) {
    lines.push_back({"Per betaalwijze", ""});
    // Whatever the listed methods do not cover is the rounded total minus their sum. For example,
    // 67.50 settled minus 32.50 cash and 15.00 card leaves 20.00.
    long double unstated = RoundToCents(figures.total);
    for (const TNamedAmount& method : figures.methods) {
      lines.push_back({method.name, Money(method.amount)});
      unstated -= method.amount;
    }
    // Shown only when the remainder rounds to something other than zero.
    if (RoundToCents(unstated) != 0) lines.push_back({"Niet opgegeven", Money(unstated)});
  }
  lines.push_back({"Kortingen", Money(figures.discounts)});
  lines.push_back({"Open tafels", std::to_string(figures.openOrders)});
  lines.push_back({"Waarde open tafels", Money(figures.openValue)});
  return lines;
}

std::pair<int, TReportLines> TakeZ(TDm& dm, double to) {
  // Both tables are opened, or created when missing, before LastClosing and the writes below.
  const std::unique_ptr<dud::TDUDTable> closings = OpenOrCreateOwnTable(dm, "TDagafsluitingen");
  const std::unique_ptr<dud::TDUDTable> closingRates = OpenOrCreateOwnTable(dm, "TDagafsluitingBtw");
  const auto [last, from] = LastClosing(dm);
  const TClosingFigures figures = ComputeClosing(dm, from, to);
  // Refusing a period with nothing settled means that repeating a Z, at the same end or a later
  // one, throws instead of storing an empty closing.
  if (figures.orders == 0)
    throw std::runtime_error(last == 0 ? "Er is nog niets afgerekend"
                                       : "Er is niets afgerekend sinds Z " + std::to_string(last));
  const int number = last + 1;
  const TReportLines lines = ClosingLines(figures);
  // The closing row and its rate rows commit together. On any failure, Cancel drops an append that
  // was not yet posted on either table, Rollback undoes the posted rows, and the exception is
  // rethrown.
  dm.DUDDatabase1.StartTransaction();
  try {
    closings->Append();
    closings->FieldByName("NUMMER").SetAsInteger(number);
    closings->FieldByName("VAN").SetAsDateTime(from);
    closings->FieldByName("TOT").SetAsDateTime(to);
    closings->FieldByName("AANTAL").SetAsInteger(figures.orders);
    closings->FieldByName("TOTAALINCL").SetAsCurrency(static_cast<double>(RoundToCents(figures.total)));
    closings->FieldByName("TEKST").SetAsString(JoinLines(lines));
    closings->Post();
    for (const TVatRate& rate : figures.rates) {
      closingRates->Append();
      closingRates->FieldByName("NUMMER").SetAsInteger(number);
      closingRates->FieldByName("PERCENTAGE").SetAsFloat(rate.percentage);
      closingRates->FieldByName("EXCL").SetAsCurrency(static_cast<double>(rate.excluding));
      closingRates->FieldByName("BTW").SetAsCurrency(static_cast<double>(rate.vat));
      closingRates->FieldByName("INCL").SetAsCurrency(static_cast<double>(rate.including));
      closingRates->Post();
    }
    dm.DUDDatabase1.Commit();
  } catch (...) {
    closings->Cancel();
    closingRates->Cancel();
    dm.DUDDatabase1.Rollback();
    throw;
  }
  return {number, lines};
}

TReportLines StoredClosingLines(TDm& dm, int number) {
  const std::unique_ptr<dud::TDUDTable> closings = OpenOwnTable(dm, "TDagafsluitingen");
  // A missing table and an unknown number both raise the same "does not exist" error.
  if (closings == nullptr || !closings->Locate("NUMMER", {db::Variant(int32_t{number})}, {}))
    throw std::runtime_error("Z " + std::to_string(number) + " bestaat niet");
  return SplitLines(closings->FieldByName("TEKST").AsString());
}

}  // namespace till
