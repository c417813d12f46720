/*
 * Drives the password dialog the way the sales screen opens it, through FrmMain's Instellingen1
 * action, with OperateDialogs working each modal dialog shown. Open's callback tells the settings
 * screen from the password dialog by cast: the settings screen is counted and closed with its OK
 * button, and the password dialog is handed to the test's own work. Each test stores a password
 * first, or removes the Default row, and checks what was shown, the dialog's result and how often
 * settings opened.
 */
#include "till/password_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>

#include "platform/db/field.h"
#include "till/testing/recorded_messages.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

using testing::OperateDialogs;

// Must match the text BitBtn2Click shows, carriage return and spaces included.
constexpr const char* kWrongPassword = "  ! VERKEERD PASWOORD !\r          Probeer opnieuw";

// Opens the password dialog from the sales screen's menu; `typeAndConfirm` works the dialog (it
// stays open after a wrong password and is closed with Escape when still open afterwards). Each
// opening of the settings screen is counted and the screen closed with its OK button.
class PasswordDialogTest : public testing::TillProgramTest {
 protected:
  // Edits the Default row that is there; the row is not appended.
  void SetStoredPassword(const std::string& password) {
    dm.TDefault.Edit();
    dm.TDefault.FieldByName("Paswoord").SetAsString(password);
    dm.TDefault.Post();
  }
  template <typename Work>
  int Open(Work typeAndConfirm) {
    const auto runner = OperateDialogs([&](QDialog& shown) {
      // The settings screen opens from inside the password dialog, so it arrives in the same
      // callback.
      if (auto* settings = dynamic_cast<TFrmInstellingen*>(&shown)) {
        EXPECT_EQ(FrmInstellingen, settings);
        // The settings screen is parented to the password dialog.
        EXPECT_EQ(FormPAS, shown.parentWidget());
        ++settingsOpened;
        return testing::Tap(settings->BitBtnOK);
      }
      // A reference cast: any other dialog throws std::bad_cast.
      auto& dialog = dynamic_cast<TFormPAS&>(shown);
      EXPECT_EQ(FormPAS, &dialog);
      typeAndConfirm(dialog);
      // Escape closes a dialog the test left open, so the menu action returns.
      if (dialog.isVisible()) QTest::keyClick(dialog.Edit1, Qt::Key_Escape);
    });
    FrmMain->Instellingen1->trigger();
    // Once this dialog closes, FormPAS again points to the start-up instance.
    EXPECT_NE(FormPAS, nullptr);  // the one made at start-up again
    return settingsOpened;
  }
  // Types `password` over the selected text and presses Enter.
  static void Confirm(TFormPAS& dialog, const char* password) {
    dialog.Edit1->selectAll();
    QTest::keyClicks(dialog.Edit1, password);
    // keyClicks with an empty string types nothing and leaves the selected text, so the field is
    // emptied by hand.
    if (std::string(password).empty()) dialog.Edit1->clear();
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
  }

  testing::RecordedMessages messages;
  int settingsOpened = 0;
};

// The prefilled "plenvik" matches the stored one, so Enter alone opens the settings.
TEST_F(PasswordDialogTest, PrefilledPasswordOpensTheSettingsWhenStored) {
  SetStoredPassword("plenvik");
  int result = -1;
  EXPECT_EQ(Open([&](TFormPAS& dialog) {
              EXPECT_EQ(dialog.windowTitle(), "Paswoord");
              EXPECT_EQ(dialog.Edit1->text(), "plenvik");
              EXPECT_EQ(dialog.Edit1->selectedText(), "plenvik");
              EXPECT_EQ(dialog.Edit1->echoMode(), QLineEdit::Password);
              QTest::keyClick(dialog.Edit1, Qt::Key_Return);
              // Read after the settings screen closed and the dialog accepted.
              result = dialog.result();
            }),
            1);
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(PasswordDialogTest, OnlyTheExactPasswordOpensAndAWrongOneMayBeRetried) {
  SetStoredPassword("Geheim");
  EXPECT_EQ(Open([&](TFormPAS& dialog) {
              // Case, a trailing space, the prefilled text and an empty field all differ from
              // "Geheim"; each one empties the field and keeps the dialog open.
              for (const char* wrong : {"geheim", "GEHEIM", "Geheim ", "plenvik", ""}) {
                Confirm(dialog, wrong);
                EXPECT_EQ(dialog.Edit1->text(), "") << wrong;
                EXPECT_TRUE(dialog.isVisible()) << wrong;
              }
              EXPECT_EQ(messages.shown, std::vector<std::string>(5, kWrongPassword));
              EXPECT_EQ(settingsOpened, 0);
              Confirm(dialog, "Geheim");
              EXPECT_FALSE(dialog.isVisible());
            }),
            1);
}

// Without a row the stored password reads as empty: the prefilled text is refused, and confirming
// the emptied field opens the settings.
TEST_F(PasswordDialogTest, WithoutADefaultRowTheEmptyPasswordOpens) {
  dm.TDefault.Delete();
  ASSERT_TRUE(dm.TDefault.IsEmpty());
  EXPECT_EQ(Open([&](TFormPAS& dialog) {
              QTest::keyClick(dialog.Edit1, Qt::Key_Return);  // "plenvik"
              EXPECT_EQ(messages.shown, (std::vector<std::string>{kWrongPassword}));
              testing::Tap(dialog.BitBtn2);  // the field was emptied
            }),
            1);
}

TEST_F(PasswordDialogTest, EscapeAndCancelCloseWithNothingDone) {
  SetStoredPassword("plenvik");
  // Escape and the cancel button both end with Rejected, no settings screen and no message.
  for (bool escape : {true, false}) {
    int result = -1;
    EXPECT_EQ(Open([&](TFormPAS& dialog) {
                if (escape)
                  QTest::keyClick(dialog.Edit1, Qt::Key_Escape);
                else
                  testing::Tap(dialog.BitBtn1);
                result = dialog.result();
              }),
              0);
    EXPECT_EQ(result, QDialog::Rejected);
  }
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace till
