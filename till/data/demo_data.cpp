// The demo data set: a Belgian café with a dining room, a terrace and a bar counter.
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/dataset/database.h"
#include "engine/dataset/table_dataset.h"
#include "platform/db/field.h"
#include "till/data/schema.h"
#include "till/data/till_database.h"

namespace till {
namespace {

// This name ties the writer's database to its tables: the constructor gives it to the database,
// and Table gives the same name to every table it opens.
constexpr const char* kDatabaseName = "ZavroDemoData";

using Values = std::vector<std::pair<const char*, db::Variant>>;

// One sellable article. WriteMenu stores its code as Nummer, its name as Naam1 and its price as
// Verkprijs.
struct Article {
  const char* code;
  const char* name;
  double price;
};

struct SubGroup {
  const char* name;
  std::vector<Article> articles;
};

// Every article of a main group takes the group's VAT code and destination as its Btw and Doel,
// and the group's position in Menu becomes the articles' Groep number.
struct MainGroup {
  const char* name;
  const char* vat;  // the VAT code of its articles
  int destination;  // Doel: 1 bar, 2 kitchen
  std::vector<SubGroup> subGroups;
};

// Six main groups of six sub groups each: the sales screen finds a sub group's articles by the sub
// group's position, so the sub groups of every main group are numbered 1 to 6 in stored order.
const std::vector<MainGroup>& Menu() {
  // The menu is built once, on the first call, and kept for the life of the program, so the
  // returned reference stays valid.
  static const std::vector<MainGroup> menu = {
      {"Warme dranken", "21", 1,
       {{"Koffie", {{"Koffie", "Koffie", 2.80}, {"Espresso", "Espresso", 2.80}, {"Deca", "Koffie decafeine", 2.90}}},
        {"Melkkoffie", {{"Cappuccino", "Cappuccino", 3.50}, {"Latte", "Latte macchiato", 3.90}}},
        {"Thee", {{"Thee", "Thee naar keuze", 2.80}, {"Verse munt", "Verse muntthee", 3.80}}},
        {"Chocolade", {{"Choco", "Warme chocolademelk", 3.60}, {"Choco room", "Chocolademelk met room", 4.20}}},
        {"Specials", {{"Irish coffee", "Irish coffee", 8.50}, {"Italian", "Italian coffee", 8.50}}},
        {"Extra", {{"Slagroom", "Portie slagroom", 0.80}, {"Siroop", "Smaaksiroop", 0.60}}}}},
      {"Frisdranken", "21", 1,
       {{"Cola", {{"Cola", "Cola 20 cl", 2.90}, {"Cola zero", "Cola zero 20 cl", 2.90}}},
        {"Limonade", {{"Limonade", "Limonade 20 cl", 2.90}, {"Ice tea", "Ice tea 20 cl", 3.00}}},
        {"Water", {{"Plat water", "Plat water 25 cl", 2.70}, {"Bruis water", "Bruisend water 25 cl", 2.70}}},
        {"Sappen", {{"Appelsap", "Appelsap", 3.10}, {"Sinaasappel", "Vers sinaasappelsap", 4.50}}},
        {"Tonic", {{"Tonic", "Tonic", 3.00}, {"Ginger ale", "Ginger ale", 3.00}}},
        {"Karaf", {{"Karaf water", "Karaf kraantjeswater", 0.00}}}}},
      {"Bieren", "21", 1,
       {{"Van 't vat", {{"Pils", "Pils 25 cl", 2.80}, {"Pils 33", "Pils 33 cl", 3.60}}},
        {"Trappist", {{"Trappist D", "Trappist dubbel", 4.80}, {"Trappist T", "Trappist tripel", 5.00}}},
        {"Abdij", {{"Abdij blond", "Abdijbier blond", 4.50}, {"Abdij bruin", "Abdijbier bruin", 4.50}}},
        {"Wit", {{"Witbier", "Witbier", 3.50}, {"Rosé bier", "Fruitbier rosé", 3.80}}},
        {"Geuze", {{"Oude geuze", "Oude geuze", 4.80}, {"Kriek", "Oude kriek", 4.80}}},
        {"Alcoholvrij", {{"Pils 0.0", "Pils alcoholvrij", 3.00}, {"Blond 0.4", "Blond alcoholarm", 4.00}}}}},
      {"Wijnen", "21", 1,
       {{"Wit", {{"Huiswijn wit", "Huiswijn wit glas", 5.00}}},
        {"Rood", {{"Huiswijn rood", "Huiswijn rood glas", 5.00}}},
        {"Rosé", {{"Huiswijn rosé", "Huiswijn rosé glas", 5.00}}},
        {"Bubbels", {{"Cava", "Cava glas", 7.50}, {"Champagne", "Champagne glas", 12.00}}},
        {"Aperitief", {{"Porto", "Porto rood", 5.50}, {"Martini", "Martini bianco", 5.50}}},
        {"Fles", {{"Fles wit", "Fles huiswijn wit", 24.00}, {"Fles rood", "Fles huiswijn rood", 24.00}}}}},
      {"Snacks", "12", 2,
       {{"Kaas", {{"Kaasblokjes", "Portie kaasblokjes", 7.50}, {"Kaaskroket", "Kaaskroketten (2)", 11.50}}},
        {"Vlees", {{"Salami", "Portie salami", 7.50}, {"Bitterballen", "Bitterballen (8)", 8.50}}},
        {"Gemengd", {{"Gemengd", "Gemengde portie", 12.50}}},
        {"Toast", {{"Croque", "Croque monsieur", 9.50}, {"Croque mad.", "Croque madame", 10.50}}},
        {"Chips", {{"Chips", "Zakje chips", 1.80}}},
        {"Olijven", {{"Olijven", "Portie olijven", 5.50}}}}},
      {"Gerechten", "12", 2,
       {{"Soep", {{"Soep", "Soep van de dag", 6.50}, {"Tomatensoep", "Tomatensoep", 6.50}}},
        {"Pasta", {{"Spaghetti", "Spaghetti bolognaise", 15.50}, {"Lasagne", "Lasagne", 16.50}}},
        {"Vlees", {{"Stoofvlees", "Stoofvlees met frieten", 21.50}, {"Steak", "Steak met frieten", 26.00}}},
        {"Vis", {{"Mosselen", "Mosselen natuur", 28.00}, {"Vispannetje", "Vispannetje", 24.50}}},
        {"Vegetarisch", {{"Vol-au-vent veg", "Vegetarische vol-au-vent", 19.50}}},
        {"Dessert", {{"Dame blanche", "Dame blanche", 8.50}, {"Wafel", "Brusselse wafel", 7.00}}}}},
  };
  return menu;
}

// Writes records into the file's tables through one database. It opens the table for each dataset
// name on first use and keeps it open for the records that follow.
class DemoWriter {
 public:
  // The database gets its name and file before it is connected, so the connection is made to that
  // file.
  explicit DemoWriter(const std::string& fileName) {
    database_.SetDatabaseName(kDatabaseName);
    database_.SetDatabaseFileName(fileName);
    database_.SetConnected(true);
  }

  void StartTransaction() { database_.StartTransaction(); }
  void Commit() { database_.Commit(); }

  // Each pair names a field and its value, and the fields are set in the order given. The record
  // is posted at once, so each call adds one row.
  void Append(const std::string& datasetName, const Values& values) {
    dud::TDUDTable& table = Table(datasetName);
    table.Append();
    for (const auto& [field, value] : values) table.FieldByName(field).SetValue(value);
    table.Post();
  }

 private:
  // Looks the table up by dataset name with a linear search over those opened so far. A name not
  // seen yet gets a new table, opened on the schema's table name for that dataset.
  dud::TDUDTable& Table(const std::string& datasetName) {
    for (auto& table : tables_)
      if (table->Name() == datasetName) return *table;
    // The tables are held by unique_ptr, so the reference returned here stays valid when tables_
    // grows and moves its pointers.
    auto& table = *tables_.emplace_back(std::make_unique<dud::TDUDTable>());
    table.SetName(datasetName);
    table.SetDatabaseName(kDatabaseName);
    table.SetTableName(TillTable(datasetName).tableName);
    table.Open();
    return table;
  }

  // Declared before tables_, so it is destroyed after them: every table goes before its database.
  dud::TDUDDatabase database_{nullptr, "DemoDatabase"};
  std::vector<std::unique_ptr<dud::TDUDTable>> tables_;
};

// The Nummer of each code is what the articles' Btw and the shop's BtwArtikelen refer to. The
// order totals treat only Type "E" as prices without VAT.
void WriteVatCodes(DemoWriter& writer) {
  // Drinks and meals served at the table carry their VAT in the price; take-away and deposits
  // are priced without it.
  const std::tuple<const char*, const char*, double, const char*> vatCodes[] = {
      {"21", "Normaal 21%", 21, "I"}, {"12", "Horeca 12%", 12, "I"}, {"06", "Meeneem 6%", 6, "E"},
      {"00", "Vrijgesteld 0%", 0, "E"}};
  // Each tuple becomes one TBtw row: number, description, percentage and type.
  for (const auto& [number, code, percentage, type] : vatCodes)
    writer.Append("TBtw", {{"Nummer", std::string(number)},
                           {"Code", std::string(code)},
                           {"Percentage", percentage},
                           {"Type", std::string(type)}});
}

// A Belgian VAT receipt names when, where, by whom and which ticket, and the VAT per rate.
void WriteReceiptOptions(DemoWriter& writer) {
  // Writes one row with all five options switched on. ReadReceiptOptions reads these same five
  // fields back.
  writer.Append("TTicketopties",
                {{"DATUMTIJD", true}, {"TAFEL", true}, {"OBER", true}, {"TICKETNUMMER", true}, {"BTWOVERZICHT", true}});
}

// Writes the shop's single TDefault record and the lists the till picks from: VAT codes, receipt
// options, places, and ten stock texts.
void WriteShop(DemoWriter& writer) {
  // BtwArtikelen names code 21, one of the VAT codes written right after.
  writer.Append("TDefault", {{"Naam", std::string("Café 't Hoekske")},
                             {"Adres", std::string("Vrijdagmarkt 12")},
                             {"Postcode", std::string("9000")},
                             {"Woonplaats", std::string("Gent")},
                             {"Telefoon", std::string("09 223 45 67")},
                             {"Email", std::string("info@hoekske.be")},
                             {"Btw", std::string("BE 0456.789.123")},
                             {"Ordertext1", std::string("Bedankt en tot ziens!")},
                             {"Ordertext2", std::string("Alle prijzen inclusief btw")},
                             {"AantalZavrobon", int16_t{1}},
                             {"Printlijntotaal", true},
                             {"Printkopgegevens", true},
                             {"Paswoord", std::string("1234")},
                             {"BtwArtikelen", std::string("21")}});
  // The full demo set writes the VAT codes and receipt options from here, while FillStarterData
  // writes them on its own.
  WriteVatCodes(writer);
  WriteReceiptOptions(writer);
  // Writes one TDoel row per place, in this order. The menu's destinations use 1 for bar and 2 for
  // kitchen.
  for (const char* place : {"Bar", "Keuken", "Terras"}) writer.Append("TDoel", {{"Plaats", std::string(place)}});
  for (const char* text : {"Zonder ijs", "Met citroen", "Extra saus", "Saignant", "Bleu", "Goed doorbakken",
                           "Zonder ui", "Glutenvrij", "Later serveren", "Samen met hoofdgerecht"})
    writer.Append("TTeksten", {{"Tekst", std::string(text)}});
}

// Writes the staff and the floor plan: four waiters, and three zones with their tables.
void WriteRoom(DemoWriter& writer) {
  const char* waiters[] = {"Jan", "Els", "Pieter", "Sofie"};
  // Waiters are numbered explicitly from 1 to 4, one number for each of the four names.
  for (int i = 0; i < 4; ++i)
    writer.Append("Tverkopers", {{"Nummer", int32_t{i + 1}}, {"Naam", std::string(waiters[i])}});
  // Zones get IDs 1, 2 and 3 in this order.
  const std::pair<const char*, std::vector<std::string>> zones[] = {
      {"Zaal", {"Tafel 1", "Tafel 2", "Tafel 3", "Tafel 4", "Tafel 5", "Tafel 6", "Tafel 7", "Tafel 8"}},
      {"Terras", {"Terras 1", "Terras 2", "Terras 3", "Terras 4", "Terras 5", "Terras 6"}},
      {"Toog", {"Toog 1", "Toog 2", "Toog 3", "Toog 4"}}};
  // The zone counter advances along with the zones, so the tables of Zaal carry ZONES 1, those of
  // Terras 2 and those of Toog 3, matching the zone IDs.
  for (int16_t zone = 1; const auto& [name, tables] : zones) {
    writer.Append("TZone", {{"NAAM", std::string(name)}});
    // Writes eighteen tables in all (8 + 6 + 4), every one with DOEL 1.
    for (const std::string& table : tables)
      writer.Append("TTafels", {{"NAAM", table}, {"ZONES", zone}, {"DOEL", int16_t{1}}});
    // The counter is incremented only after the zone's tables are written, so those tables still
    // carry its number.
    ++zone;
  }
}

// Main groups are numbered by position from 1, and each main group's sub groups are numbered again
// from 1.
void WriteMenu(DemoWriter& writer) {
  // groupId is written as the Groep of the group's articles and the IdHoofdgroep of its sub
  // groups.
  for (int16_t groupId = 1; const MainGroup& group : Menu()) {
    writer.Append("THoofdgroep", {{"Naam", std::string(group.name)}});
    // subId is declared once per main group, so it restarts at 1 for each one; Cappuccino, for
    // example, ends up with Groep 1 and Subgroep 2.
    for (int16_t subId = 1; const SubGroup& sub : group.subGroups) {
      // Id is the sub group's position within its main group, not a unique number: every main
      // group has sub groups 1 to 6.
      writer.Append("TSubgroep",
                    {{"Id", int32_t{subId}}, {"Naam", std::string(sub.name)}, {"IdHoofdgroep", int32_t{groupId}}});
      // Articles take the main group's VAT code and destination; they carry none of their own.
      for (const Article& article : sub.articles)
        writer.Append("TParts", {{"Nummer", std::string(article.code)},
                                 {"Naam1", std::string(article.name)},
                                 {"Groep", groupId},
                                 {"Subgroep", subId},
                                 {"Verkprijs", article.price},
                                 {"Btw", std::string(group.vat)},
                                 {"Doel", int16_t(group.destination)}});
      ++subId;
    }
    ++groupId;
  }
  // Take-away and deposits: the codes priced without VAT.
  writer.Append("TParts", {{"Nummer", std::string("Chips meeneem")},
                           {"Naam1", std::string("Zakje chips om mee te nemen")},
                           {"Groep", int16_t{5}},
                           {"Subgroep", int16_t{5}},
                           {"Verkprijs", 1.60},
                           {"Btw", std::string("06")},
                           {"Doel", int16_t{1}}});
  // These two articles are placed by fixed numbers. The take-away chips go to group 5, sub group 5
  // (Snacks, Chips) under code 06, and the deposit to group 2, sub group 6 (Frisdranken, Karaf)
  // under code 00, so both depend on the order of Menu.
  writer.Append("TParts", {{"Nummer", std::string("Leeggoed")},
                           {"Naam1", std::string("Statiegeld fles")},
                           {"Groep", int16_t{2}},
                           {"Subgroep", int16_t{6}},
                           {"Verkprijs", 0.10},
                           {"Btw", std::string("00")},
                           {"Doel", int16_t{1}}});
}

}  // namespace

// Writes a bare set in one transaction: the VAT codes, the receipt options, and six placeholder
// main groups of six placeholder sub groups each, numbered as WriteMenu numbers them. No articles,
// shop, staff or tables are written.
void FillStarterData(const std::string& fileName) {
  DemoWriter writer(fileName);
  writer.StartTransaction();
  WriteVatCodes(writer);
  WriteReceiptOptions(writer);
  for (int group = 1; group <= 6; ++group) {
    // IdHoofdgroep below takes the loop number, 1 to 6, as in the demo set.
    writer.Append("THoofdgroep", {{"Naam", "Hoofdgroep " + std::to_string(group)}});
    for (int sub = 1; sub <= 6; ++sub)
      writer.Append("TSubgroep", {{"Id", int32_t{sub}},
                                  {"Naam", "Subgroep " + std::to_string(sub)},
                                  {"IdHoofdgroep", int32_t{group}}});
  }
  writer.Commit();
}

// Writes the full café data set into the file.
void FillDemoData(const std::string& fileName) {
  DemoWriter writer(fileName);
  // One commit for the whole set: all of it or nothing, and one sync instead of one per record.
  writer.StartTransaction();
  // The shop, with its VAT codes, comes before the menu, so every code an article names is already
  // in TBtw when the article is written.
  WriteShop(writer);
  WriteRoom(writer);
  WriteMenu(writer);
  writer.Commit();
}

}  // namespace till
