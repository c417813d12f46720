/*
 * Tests the database dialogs that TDatabaseDialogsInstalled puts in place: the password prompt met
 * when connecting to a protected file, the yes/no question of TTillDatabasePrompts, and the wait
 * form TfrmWait. Each modal dialog is answered through WhenShown, which schedules its answer
 * before the call that opens the dialog and then acts on whatever modal widget is active. The
 * ProtectedDatabase fixture writes a password-protected file into a scratch directory and keeps
 * the installed dialogs alive for each of its tests.
 */
#include "till/database_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "engine/dataset/database.h"
#include "engine/testing/disk_test_support.h"

namespace till {
namespace {

// Runs `answer` on the modal dialog the code under test is about to show.
template <typename Dialog>
void WhenShown(std::function<void(Dialog&)> answer) {
  // A zero-delay timer only fires once an event loop runs. Here that loop is the one the blocking
  // call opens for its modal dialog, so the answer must be scheduled before that call; a missing
  // or differently typed modal widget fails the assertion.
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    answer(*dialog);
  });
}

// A database file that only opens with the password "geheim".
class ProtectedDatabase : public ::testing::Test {
 protected:
  // The file is written by a separate database object, so each test's own object starts
  // unconnected and has to ask for the password when it connects.
  ProtectedDatabase() {
    dud::TDUDDatabase creator(nullptr, "Creator");
    creator.SetDatabaseName("creator");
    creator.SetDatabaseFileName(File());
    creator.SetPassword("geheim");
    creator.CreateDatabase();
  }
  std::string File() const { return directory.File("zavro.dud"); }

  dud::testing::ScratchDirectory directory;
  TDatabaseDialogsInstalled dialogs;
};

TEST_F(ProtectedDatabase, PasswordDialogOpensTheFileWithWhatIsTyped) {
  dud::TDUDDatabase database(nullptr, "Zavro");
  database.SetDatabaseName("zavro");
  database.SetDatabaseFileName(File());
  WhenShown<QDialog>([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Database authentication");
    auto* edit = dialog.findChild<QLineEdit*>();
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    QTest::keyClicks(edit, "geheim");
    QTest::keyClick(edit, Qt::Key_Return);  // OK is the default button
  });
  // SetConnected blocks in the password dialog until the scheduled answer types the password and
  // presses Return; the connection then succeeds and keeps the typed password.
  database.SetConnected(true);
  EXPECT_TRUE(database.Connected());
  EXPECT_EQ(database.Password(), "geheim");
}

TEST_F(ProtectedDatabase, CancelledPasswordDialogLeavesTheDatabaseClosed) {
  dud::TDUDDatabase database(nullptr, "Zavro");
  database.SetDatabaseName("zavro");
  database.SetDatabaseFileName(File());
  WhenShown<QDialog>([](QDialog& dialog) { dialog.reject(); });
  // Rejecting the dialog makes connecting throw. The test only requires something derived from
  // std::exception, and the database must stay unconnected.
  EXPECT_THROW(database.SetConnected(true), std::exception);
  EXPECT_FALSE(database.Connected());
}

TEST(DatabaseDialogs, QuestionsAnswerWithTheButtonPressed) {
  TTillDatabasePrompts prompts;
  // Each pass schedules its own answer before Confirm opens the box, so Yes must give true and No
  // false.
  for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
    WhenShown<QMessageBox>([button](QMessageBox& box) {
      EXPECT_EQ(box.text(), "Repareren?");
      box.button(button)->click();
    });
    EXPECT_EQ(prompts.Confirm("Repareren?"), button == QMessageBox::Yes);
  }
}

// Visibility depends on both elapsed time and progress. At 10 percent straight away the form stays
// hidden, and at 60 percent after 600 ms it stays hidden too, but at 20 percent after 600 ms it
// appears.
TEST(DatabaseDialogs, WaitFormAppearsOnlyForLongOperationsAndStopsOnAbort) {
  TfrmWait wait;
  wait.Start("Repairing Database...");
  EXPECT_TRUE(wait.Progress(10));
  EXPECT_FALSE(wait.isVisible());  // a short operation never shows it
  QTest::qWait(600);
  EXPECT_TRUE(wait.Progress(60));
  EXPECT_FALSE(wait.isVisible());  // past half-way it is not worth showing any more
  wait.Finish();

  wait.Start("Copy Table...");
  QTest::qWait(600);
  EXPECT_TRUE(wait.Progress(20));
  EXPECT_TRUE(wait.isVisible());
  EXPECT_EQ(wait.windowTitle(), "Please Wait...");
  EXPECT_EQ(wait.Message().text(), "Copy Table...");
  // After the abort button is clicked, the next Progress call returns false so the running
  // operation can stop; Finish then hides the form.
  wait.AbortButton().click();
  EXPECT_FALSE(wait.Progress(30));
  wait.Finish();
  EXPECT_FALSE(wait.isVisible());
}

}  // namespace
}  // namespace till
