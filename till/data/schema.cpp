#include "till/data/schema.h"

#include <stdexcept>

#include "platform/db/dataset.h"

namespace till {
namespace {

using db::ftAutoInc;
using db::ftBoolean;
using db::ftCurrency;
using db::ftDate;
using db::ftDateTime;
using db::ftFloat;
using db::ftInteger;
using db::ftMemo;
using db::ftSmallint;
using db::ftString;

constexpr db::TIndexOptions kPrimary{.primary = true, .unique = true};
constexpr db::TIndexOptions kCaseInsensitive{.caseInsensitive = true};
constexpr db::TIndexOptions kPlain{};
constexpr db::TIndexOptions kUnique{.unique = true};

// A stored field that the data module leaves unbound.
TFieldSchema Unbound(std::string name, db::TFieldType type, int size = 0) {
  return {std::move(name), type, size, false, false};
}

TTableSchema Parts() {
  return {"TParts",
          "Parts",
          true,
          {{"Nummer", ftString, 20},       {"Naam1", ftString, 50},       {"Groep", ftSmallint},
           {"Subgroep", ftSmallint},       {"Verkprijs", ftFloat},        {"Leverancier", ftInteger},
           {"Naam3", ftString, 50},        {"Naam4", ftString, 50},       {"Btw", ftString, 2},
           {"Aankprijs", ftFloat},         {"Kortcode", ftFloat},         {"Beginstock", ftFloat},
           {"Instock", ftFloat},           {"Minstock", ftFloat},         {"Maxstock", ftFloat},
           {"Stockartikel", ftBoolean},    {"Lokatie", ftString, 10},     {"Verkocht", ftFloat},
           {"Aankoop", ftFloat},           {"A1_30", ftString, 30},       {"A2_15", ftString, 15},
           {"N1", ftFloat},                {"N2", ftFloat},               {"L1", ftBoolean},
           {"L2", ftBoolean},              {"Bestelniveau", ftSmallint},  {"NogBestellen", ftBoolean},
           {"TeBestellen", ftFloat},       {"Besteld", ftFloat},          {"Geleverd", ftFloat},
           {"Mintebestellen", ftFloat},    {"Maxtebestellen", ftFloat},   {"Volgnummer", ftSmallint},
           {"LevArtnr", ftString, 50},     {"Doel", ftSmallint}},
          {{"idxPrimaryKey", "Nummer", kPrimary, ""},
           {"IndexGroep", "Groep", kCaseInsensitive, ""},
           {"IndexNummer", "Nummer", kCaseInsensitive, ""},
           {"IndexNaam1", "Naam1", kCaseInsensitive, ""},
           {"IndexSubgroep", "Subgroep", kPlain, ""}},
          "Nummer"};
}

TTableSchema Verkopers() {
  return {"Tverkopers",
          "Verkopers",
          true,
          {{"Nummer", ftInteger},
           {"Naam", ftString, 25},
           Unbound("Straat", ftString, 25),
           Unbound("Postcode", ftString, 7),
           Unbound("Woonplaats", ftString, 25),
           Unbound("Omzet", ftFloat),
           Unbound("Email", ftString, 25),
           Unbound("Paswoord", ftString, 10)},
          {{"idxPrimaryKey", "Nummer", kPrimary, ""}},
          ""};
}

TTableSchema Orders() {
  return {"TOrders",
          "ORDERS",
          true,
          {{"NUMMER", ftAutoInc},           {"KLANTNUMMER", ftInteger},     {"TAFEL", ftString, 20},
           // A new order is unpaid, so that it shows among its zone's open orders.
           {"BETAALD", ftBoolean, 0, false, true, false},
           {"DATUM", ftDate},              {"VERVALDATUM", ftDate},
           {"NETTO", ftCurrency},           {"TOTAAL", ftCurrency},         {"BTW1", ftCurrency},
           {"BTW2", ftCurrency},            {"BTW3", ftCurrency},           {"BTW4", ftCurrency},
           {"TOTAALINCL", ftCurrency},      {"MEMO", ftMemo},               {"TAV", ftString, 35},
           {"KORTING", ftFloat},            {"ORDERTYPE", ftString, 20},    {"LOCK", ftBoolean},
           {"GARANTIE", ftString, 30},      {"PRINTART", ftBoolean},        {"PRINTLYNTOT", ftBoolean},
           {"PRINTKOPGEGEVENS", ftBoolean}, {"PRINTEXTRA", ftBoolean},      {"PRINTEXTRA2", ftBoolean},
           {"BETALINGSWIJZE", ftString, 20}, {"A2_15", ftString, 15},       {"N1", ftFloat},
           {"N2", ftFloat},                 {"L1", ftBoolean},              {"L2", ftBoolean},
           {"Zones", ftSmallint}},
          {{"idxPrimaryKey", "NUMMER", kPrimary, ""},
           {"IndexKlantnummer", "KLANTNUMMER;NUMMER", kCaseInsensitive, ""}},
          "NUMMER"};
}

// The order-line fields, BETAALD included; history keeps the bound ones.
std::vector<TFieldSchema> OrderLineFields() {
  return {{"Ordernr", ftInteger},       {"LIJNNUMMER", ftInteger},     {"AANTAL", ftFloat},
          {"TAFEL", ftString, 20},      {"Verkoper", ftString, 30},    {"Datum", ftDate},
          Unbound("BETAALD", ftBoolean), {"GROEP", ftSmallint},        {"SUBGROEP", ftSmallint},
          {"LIJNKORTING", ftFloat},     {"PRIJS", ftFloat},            {"ARTIKEL", ftString, 50},
          {"NETTO", ftCurrency},        {"MEMO", ftMemo},              {"LYNTOTAAL", ftCurrency},
          {"AFDRUKKEN", ftBoolean},     {"L1", ftBoolean},             {"L2", ftBoolean},
          {"BRUTO", ftCurrency},        {"BTW", ftString, 5},          {"Omschrijving", ftString, 50},
          {"Doel", ftSmallint},         {"ZONES", ftSmallint}};
}

TTableSchema Orderlyn() {
  return {"TOrderlyn",
          "Orderlyn",
          true,
          OrderLineFields(),
          {{"idxPrimaryKey", "Ordernr;LIJNNUMMER", kPrimary, ""},
           {"IndexArtikel", "ARTIKEL;Ordernr", kPlain, "ARTIKEL"},
           {"IndexVerkoper", "Verkoper", kPlain, ""},
           {"IndexTafel", "TAFEL", kPlain, ""},
           // Adding an article searches the lines of an order by article code.
           {"IndexOrdernrArtikel", "Ordernr;ARTIKEL", kPlain, ""}},
          "Ordernr;LIJNNUMMER"};
}

// Settled lines: the order-line field objects, in their order, stored under the same names. The
// data module binds none of them (settlement copies by position).
TTableSchema Historiek() {
  TTableSchema table{"THistoriek", "HISTORIEK", false, {}, {{"IndexOrdernr", "Ordernr;LIJNNUMMER", kPlain, ""}}, ""};
  for (TFieldSchema field : OrderLineFields()) {
    if (!field.fieldObject) continue;
    field.fieldObject = false;
    table.fields.push_back(std::move(field));
  }
  return table;
}

TTableSchema Tafels() {
  return {"TTafels",
          "TAFELS",
          true,
          {{"NAAM", ftString, 20}, {"ZONES", ftSmallint}, {"DOEL", ftSmallint}},
          {{"IndexName", "NAAM", kPrimary, ""}},
          ""};
}

TTableSchema Btw() {
  return {"TBtw",
          "BTW",
          true,
          {{"Nummer", ftString, 2},
           {"Code", ftString, 15},
           {"Percentage", ftFloat},
           {"Type", ftString, 1},
           {"Basis", ftFloat}},
          {{"idxPrimaryKey", "Nummer", kPrimary, ""}},
          "Nummer"};
}

TTableSchema Default() {
  TTableSchema table{"TDefault", "Default", false, {}, {{"idxPrimaryKey", "ID", kPrimary, ""}}, ""};
  table.fields = {{"ID", ftAutoInc},
                  {"Naam", ftString, 35},
                  {"Adres", ftString, 50},
                  {"Postcode", ftString, 8},
                  {"Woonplaats", ftString, 50},
                  {"Telefoon", ftString, 35},
                  {"Fax", ftString, 35},
                  {"Email", ftString, 50},
                  {"Website", ftString, 50},
                  {"Btw", ftString, 15},
                  {"HR", ftString, 10},
                  {"Map", ftString, 100},
                  {"EmailText", ftString, 250},
                  {"Ordertext1", ftString, 250},
                  {"Ordertext2", ftString, 250},
                  {"AantalZavrobon", ftSmallint},
                  {"EmailOnderwerp", ftString, 30},
                  {"Emailmemo", ftMemo},
                  {"Vervaldagen", ftInteger},
                  {"Printlijntotaal", ftBoolean},
                  {"Printkopgegevens", ftBoolean},
                  {"Paswoord", ftString, 15},
                  {"A1_30", ftString, 30}};
  for (const char* name : {"A1_50", "A2_50", "A3_50", "A4_50", "A5_50"}) table.fields.push_back({name, ftString, 50});
  for (const char* name : {"I2", "I3", "I4", "I5", "I1"}) table.fields.push_back({name, ftInteger});
  for (const char* name : {"N1", "N2", "N3", "N4", "N5"}) table.fields.push_back({name, ftFloat});
  for (const char* name : {"Banknummer1", "Banknummer2", "Handelsregister"})
    table.fields.push_back({name, ftString, 15});
  table.fields.push_back({"Download", ftString, 50});
  for (const char* name : {"L1", "L2", "L3", "L4"}) table.fields.push_back({name, ftBoolean});
  table.fields.push_back({"BtwArtikelen", ftString, 2});
  return table;
}

// A table of an auto-increment key and a name.
TTableSchema KeyAndName(std::string dataSet, std::string tableName, std::string key, std::string name, int size) {
  return {std::move(dataSet), std::move(tableName), false, {{key, ftAutoInc}, {std::move(name), ftString, size}},
          {{"idxPrimaryKey", key, kPrimary, ""}}, ""};
}

TTableSchema Doel() {
  TTableSchema table = KeyAndName("TDoel", "Doel", "Id", "Plaats", 20);
  table.fields.push_back({"Printer", ftInteger});
  return table;
}

// The keyboard reads the texts through a lookup on Tekst, not through field objects.
TTableSchema Teksten() {
  return {"TTeksten", "Teksten", false, {Unbound("Tekst", ftString, 50)}, {{"idxPrimaryKey", "Tekst", kPrimary, ""}}, ""};
}

// Sub groups are numbered 1 to 6 within their main group, so only the pair is unique.
TTableSchema Subgroep() {
  return {"TSubgroep",
          "Subgroep",
          false,
          {{"Id", ftInteger, 0, true}, {"Naam", ftString, 30}, {"IdHoofdgroep", ftInteger, 0, true}},
          {{"idxPrimaryKey", "IdHoofdgroep;Id", kPrimary, ""}},
          ""};
}

std::vector<TTableSchema> MakeTables() {
  return {Parts(),   Verkopers(),
          Orders(),  Orderlyn(),
          Tafels(),  Btw(),
          Default(), Doel(),
          Teksten(), KeyAndName("TZone", "ZONES", "ID", "NAAM", 20),
          KeyAndName("THoofdgroep", "Hoofdgroep", "Id", "Naam", 30), Subgroep(),
          Historiek()};
}

// Which extras the receipt prints; one row, every option off without it.
TTableSchema Ticketopties() {
  return {"TTicketopties",
          "TICKETOPTIES",
          false,
          {{"ID", ftAutoInc},
           {"DATUMTIJD", ftBoolean},
           {"TAFEL", ftBoolean},
           {"OBER", ftBoolean},
           {"TICKETNUMMER", ftBoolean},
           {"BTWOVERZICHT", ftBoolean}},
          {{"idxPrimaryKey", "ID", kPrimary, ""}},
          ""};
}

// One row per settled order: when it was settled, by whom, at which table and for how much.
TTableSchema Afrekeningen() {
  return {"TAfrekeningen",
          "AFREKENINGEN",
          false,
          {{"ORDERNR", ftInteger, 0, true},
           {"TIJDSTIP", ftDateTime},
           {"VERKOPER", ftString, 30},
           {"TAFEL", ftString, 20},
           {"TOTAALINCL", ftCurrency}},
          {{"idxPrimaryKey", "ORDERNR", kPrimary, ""}, {"IndexTijdstip", "TIJDSTIP", kPlain, ""}},
          ""};
}

// The day closings (Z reports): numbered from 1, each with its period (after VAN, up to and with
// TOT, when it was taken), its settled orders and total, and the report as printed, for printing
// it again.
TTableSchema Dagafsluitingen() {
  return {"TDagafsluitingen",
          "DAGAFSLUITINGEN",
          false,
          {{"NUMMER", ftInteger, 0, true},
           {"VAN", ftDateTime},
           {"TOT", ftDateTime},
           {"AANTAL", ftInteger},
           {"TOTAALINCL", ftCurrency},
           {"TEKST", ftMemo}},
          {{"idxPrimaryKey", "NUMMER", kPrimary, ""}},
          ""};
}

// A day closing's VAT per rate, for the VAT return.
TTableSchema DagafsluitingBtw() {
  return {"TDagafsluitingBtw",
          "DAGAFSLUITINGBTW",
          false,
          {{"NUMMER", ftInteger, 0, true},
           {"PERCENTAGE", ftFloat, 0, true},
           {"EXCL", ftCurrency},
           {"BTW", ftCurrency},
           {"INCL", ftCurrency}},
          {{"idxPrimaryKey", "NUMMER;PERCENTAGE", kPrimary, ""}},
          ""};
}

// The ways a table can pay, in the order the payment screen offers them; a cash method takes the
// amount received and gives change. Without a method settlement asks for none.
TTableSchema Betaalwijzen() {
  return {"TBetaalwijzen",
          "BETAALWIJZEN",
          false,
          {{"VOLGORDE", ftInteger, 0, true}, {"NAAM", ftString, 20, true}, {"CONTANT", ftBoolean}},
          {{"idxPrimaryKey", "VOLGORDE", kPrimary, ""}, {"IndexNaam", "NAAM", kUnique, ""}},
          ""};
}

// The payments of settled orders: per order numbered from 1, the share of the bill they pay (0 for
// the whole bill, else 1 to the number of equal shares), the method, the amount paid towards the
// bill and, for cash, what was handed over and what was given back. Amounts are whole cents.
TTableSchema Betalingen() {
  return {"TBetalingen",
          "BETALINGEN",
          false,
          {{"ORDERNR", ftInteger, 0, true},
           {"VOLGNUMMER", ftInteger, 0, true},
           {"DEEL", ftInteger},
           {"BETAALWIJZE", ftString, 20},
           {"BEDRAG", ftCurrency},
           {"ONTVANGEN", ftCurrency},
           {"TERUG", ftCurrency}},
          {{"idxPrimaryKey", "ORDERNR;VOLGNUMMER", kPrimary, ""}},
          ""};
}

}  // namespace

const std::vector<TTableSchema>& TillOwnTables() {
  static const std::vector<TTableSchema> tables = {Ticketopties(), Afrekeningen(), Dagafsluitingen(),
                                                   DagafsluitingBtw(), Betaalwijzen(), Betalingen()};
  return tables;
}

std::vector<TTableSchema> AllTillTables() {
  std::vector<TTableSchema> tables = TillTables();
  tables.insert(tables.end(), TillOwnTables().begin(), TillOwnTables().end());
  return tables;
}

const std::vector<TTableSchema>& TillTables() {
  static const std::vector<TTableSchema> tables = MakeTables();
  return tables;
}

const TTableSchema& TillTable(const std::string& datasetName) {
  for (const TTableSchema& table : TillTables())
    if (table.datasetName == datasetName) return table;
  for (const TTableSchema& table : TillOwnTables())
    if (table.datasetName == datasetName) return table;
  throw std::out_of_range("No till table for dataset " + datasetName);
}

void DeclareDefinitions(db::TDataSet& dataSet, const TTableSchema& table) {
  dataSet.FieldDefs().Clear();
  for (const TFieldSchema& field : table.fields) dataSet.FieldDefs().Add(field.name, field.type, field.size, field.required);
  dataSet.IndexDefs().Clear();
  for (const TIndexSchema& index : table.indexes)
    dataSet.IndexDefs().Add(index.name, index.fields, index.options).SetCaseInsFields(index.caseInsFields);
}

void DeclareFieldObjects(db::TDataSet& dataSet, const TTableSchema& table) {
  for (const TFieldSchema& field : table.fields)
    if (field.fieldObject) dataSet.AddField(field.name, field.type, field.size).SetRequired(field.required);
}

}  // namespace till
