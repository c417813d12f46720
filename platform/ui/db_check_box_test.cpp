/*
 * Binds a check box to a boolean field of an in-memory dataset and walks through showing,
 * toggling, posting, cancelling and read-only use.
 */
#include "platform/ui/db_check_box.h"

#include <gtest/gtest.h>

#include <QTest>

#include "platform/db/field.h"
#include "platform/db/data_source.h"
#include "platform/db/memory_rows_dataset.h"

namespace ui {
namespace {

TEST(DBCheckBox, ShowsTheFieldAndATapEditsTheRecordWhichMovingPosts) {
  db::TMemoryRowsDataSet flags;
  flags.FieldDefs().Add("ID", db::ftInteger);
  flags.FieldDefs().Add("AAN", db::ftBoolean);
  flags.AppendRow({1, true});
  flags.AppendRow({2, db::Null{}});
  flags.Open();
  db::TDataSource source(&flags);
  TDBCheckBox box("Aan");
  box.SetDataField("AAN");
  box.SetDataSource(&source);
  box.show();
  EXPECT_TRUE(box.isChecked());
  flags.Next();
  EXPECT_FALSE(box.isChecked());  // null

  // The click on the null record starts an edit and writes true into the field at once.
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_TRUE(box.isChecked());
  EXPECT_EQ(flags.State(), db::dsEdit);
  EXPECT_TRUE(flags.FieldByName("AAN").AsBoolean());
  // Moving to another record posts the edit; back on record 1, the box shows its stored true.
  flags.First();
  EXPECT_EQ(flags.State(), db::dsBrowse);
  EXPECT_TRUE(box.isChecked());
  // This toggle is cancelled, so the box is checked again and record 2 keeps the true posted
  // earlier.
  QTest::mouseClick(&box, Qt::LeftButton);
  flags.Cancel();
  EXPECT_TRUE(box.isChecked());
  flags.Last();
  EXPECT_TRUE(flags.FieldByName("AAN").AsBoolean());

  // Read-only refuses the edit, so a click neither toggles the box nor leaves browse state.
  box.SetReadOnly(true);
  QTest::mouseClick(&box, Qt::LeftButton);
  EXPECT_TRUE(box.isChecked());
  EXPECT_EQ(flags.State(), db::dsBrowse);
}

}  // namespace
}  // namespace ui
