// Field and index definitions.
#include <gtest/gtest.h>

#include "platform/db/field_defs.h"

namespace db {
namespace {

// Per the cases below, a descending index is never chosen: "Ordernr" skips IndexDesc, an exact
// one-field match, and takes IndexLijn, whose leading field is Ordernr. "LIJNNUMMER" finds nothing
// because it is only the second field of IndexLijn.
TEST(IndexDefs, FindTheIndexThatOrdersByAFieldList) {
  TIndexDefs defs;
  defs.Add("idxPrimaryKey", "Nummer", {.primary = true});
  defs.Add("IndexNummer", "Nummer", {.caseInsensitive = true});
  defs.Add("IndexDesc", "Ordernr", {.descending = true});
  defs.Add("IndexLijn", "Ordernr;LIJNNUMMER");
  defs.Add("IndexArtikel", "Ordernr;ARTIKEL");
  struct Case {
    const char* fields;
    const char* index;  // nullptr: none
  };
  const Case cases[] = {
      {"NUMMER", "idxPrimaryKey"},            // the first exact match
      {"Ordernr", "IndexLijn"},               // a leading part, descending indexes skipped
      {"ordernr; artikel", "IndexArtikel"},   // exact, ignoring case and blanks
      {"Order", nullptr},                     // only whole names count
      {"LIJNNUMMER", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const TIndexDef* found = defs.FindIndexForFields(c.fields);
    if (c.index == nullptr) {
      EXPECT_EQ(found, nullptr) << c.fields;
    } else {
      ASSERT_NE(found, nullptr) << c.fields;
      EXPECT_EQ(found->Name(), c.index) << c.fields;
    }
  }
  // Find on index definitions ignores case. "indexnummer" resolves to the second definition added,
  // which Items numbers 1 because it counts from zero.
  EXPECT_EQ(defs.Find("indexnummer"), &defs.Items(1));
}

TEST(FieldDefs, NumberFromOneAndFindIgnoringCase) {
  TFieldDefs defs;
  defs.Add("Ordernr", ftInteger, 0, true);
  defs.Add("TAFEL", ftString, 20);
  // Items counts from zero but FieldNo counts from one, so the second definition, TAFEL, has
  // FieldNo 2.
  EXPECT_EQ(defs.Items(1).FieldNo(), 2);
  EXPECT_EQ(defs.IndexOf("tafel"), 1);
  // The fourth argument of Add, true here, is what makes Ordernr report Required.
  EXPECT_EQ(defs.Find("ORDERNR")->Required(), true);
  EXPECT_EQ(defs.Find("Verkoper"), nullptr);
}

}  // namespace
}  // namespace db
