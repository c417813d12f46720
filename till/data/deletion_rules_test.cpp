// The zones, tables and waiters that open orders use cannot be deleted; those no open order uses
// can, whichever screen deletes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/field.h"
#include "platform/ui/error_display.h"
#include "till/data/data_module.h"
#include "till/testing/recorded_messages.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

// The demo's waiters Jan, Els, Pieter and Sofie, its zones Zaal (1), Terras (2) and Toog (3) and
// their tables, and these orders:
//   1 "Terras 2" in Terras, open, two lines by Els;
//   2 "Terras 3" in Terras, open, no lines;
//   3 "Tafel 1" in Zaal, paid, a line by Jan;
//   4 "Terras 2" in Toog (a typed name), open, a line by Els;
// and a table "Zonder zone" that has none.
class DeletionRules : public testing::TillProgramTest {
 protected:
  DeletionRules() {
    AddOrder("Terras 2", 2, false, {"Els", "Els"});
    AddOrder("Terras 3", 2, false, {});
    AddOrder("Tafel 1", 1, true, {"Jan"});
    AddOrder("Terras 2", 3, false, {"Els"});
    dm.TTafels.Append();
    dm.TTafels.FieldByName("NAAM").SetAsString("Zonder zone");
    dm.TTafels.Post();
  }
  void AddOrder(const std::string& table, int zone, bool paid, const std::vector<std::string>& waiters) {
    dm.TOrders.Append();
    dm.TOrders.FieldByName("TAFEL").SetAsString(table);
    dm.TOrders.FieldByName("Zones").SetAsInteger(zone);
    dm.TOrders.Post();
    for (const std::string& waiter : waiters) {
      dm.TOrderlyn.Append();
      dm.TOrderlyn.FieldByName("Verkoper").SetAsString(waiter);
      dm.TOrderlyn.Post();
    }
    // Paid as settling leaves an order, but with its lines still there: only the order's mark counts.
    dm.TOrders.Edit();
    dm.TOrders.FieldByName("BETAALD").SetAsBoolean(paid);
    dm.TOrders.Post();
  }

  testing::RecordedMessages messages;
};

TEST_F(DeletionRules, WhatOpenOrdersUseStaysAndTheMessageNamesThem) {
  const struct {
    dud::TDUDTable& table;
    const char* field;
    std::string name;
    std::string message;  // empty: deleted
  } cases[] = {
      {dm.TZone, "NAAM", "Terras", "Kan zone Terras niet verwijderen: nog open rekeningen 1 (Terras 2), 2 (Terras 3)"},
      {dm.TZone, "NAAM", "Toog", "Kan zone Toog niet verwijderen: nog open rekeningen 4 (Terras 2)"},
      {dm.TZone, "NAAM", "Zaal", ""},
      {dm.TTafels, "NAAM", "Terras 2", "Kan tafel Terras 2 niet verwijderen: nog open rekeningen 1 (Terras 2)"},
      {dm.TTafels, "NAAM", "Tafel 1", ""},
      {dm.TTafels, "NAAM", "Toog 2", ""},
      {dm.TTafels, "NAAM", "Zonder zone", ""},
      {dm.Tverkopers, "Naam", "Els", "Kan ober Els niet verwijderen: nog open rekeningen 1 (Terras 2), 4 (Terras 2)"},
      {dm.Tverkopers, "Naam", "Jan", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.shown.clear();
    const db::Variant name(c.name);
    ASSERT_TRUE(c.table.Locate(c.field, {name}, {}));
    const int records = c.table.RecordCount();
    ui::RunGuarded([&] { c.table.Delete(); });
    EXPECT_EQ(c.table.State(), db::dsBrowse);
    if (c.message.empty()) {
      EXPECT_EQ(messages.shown, std::vector<std::string>{});
      EXPECT_EQ(c.table.RecordCount(), records - 1);
      EXPECT_FALSE(c.table.Locate(c.field, {name}, {}));
    } else {
      EXPECT_EQ(messages.shown, std::vector<std::string>{c.message});
      EXPECT_EQ(c.table.RecordCount(), records);
      EXPECT_TRUE(c.table.Locate(c.field, {name}, {}));
    }
  }
  EXPECT_EQ(errors, std::vector<std::string>{});
}

}  // namespace
}  // namespace till
