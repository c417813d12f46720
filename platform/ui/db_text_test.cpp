/*
 * Checks that a label follows its field through opening, moving, editing, cancelling, a change of
 * field name and closing, whichever of source and field is set first.
 */
#include "platform/ui/db_text.h"

#include <gtest/gtest.h>

#include "platform/db/dataset_test_support.h"
#include "platform/db/field.h"

namespace ui {
namespace {

TEST(DBText, ShowsTheFieldOfTheCurrentRecordInItsDisplayForm) {
  db::TMemoryRowsDataSet articles;
  db::testing::DeclareArticles(articles);
  db::TDataSource source(&articles);
  TDBText price, name;
  price.SetDataSource(&source);
  price.SetDataField("PRIJS");
  name.SetDataField("NAAM");
  name.SetDataSource(&source);
  // Bound to a closed dataset, the label shows empty text.
  EXPECT_EQ(name.text(), "");  // closed

  articles.Open();
  articles.SetRecNo(2);
  EXPECT_EQ(name.text(), "B");
  EXPECT_EQ(price.text().toStdString(), articles.FieldByName("PRIJS").DisplayText());
  // Compared with the field's own DisplayText, so the formatted money is what shows, not the bare
  // stored number.
  EXPECT_NE(price.text(), "3");  // money, not a bare number
  articles.Edit();
  articles.FieldByName("NAAM").SetAsString("Koffie");
  EXPECT_EQ(name.text(), "Koffie");
  articles.Cancel();
  EXPECT_EQ(name.text(), "B");
  name.SetDataField("VOORRAAD");
  EXPECT_EQ(name.text(), "20");
  articles.Close();
  EXPECT_EQ(name.text(), "");
}

}  // namespace
}  // namespace ui
