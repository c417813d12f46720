/*
 * Tests the keyboard's appending rules: keys and the space bar add at the end whatever the caret
 * position; the keys sit at their fixed places; the Met/Zonder words are added only on becoming
 * chosen; clearing empties the text; and closing the text list adds its text. The fixture binds
 * the data module's texts and shows the keyboard; TapKey finds a panel key by its caption.
 */
#include "till/keyboard_form.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QRadioButton>

#include "platform/ui/db_lookup_combo_box.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

using testing::Button;
using testing::Tap;

class KeyboardTest : public testing::TillProgramTest {
 protected:
  KeyboardTest() {
    keyboard.BindData(dm);
    keyboard.show();
  }
  QString Text() const { return keyboard.Edit1->text(); }
  void TapKey(const QString& caption) { Tap(Button(*keyboard.Panel1, caption)); }
  void CloseTextList() {
    keyboard.DBLookupComboBox1->hidePopup();
    // Gives pending events a turn after the popup is hidden, before the test reads the text.
    QCoreApplication::processEvents();
  }

  TFrmKeyboard keyboard;
};

TEST_F(KeyboardTest, KeysAppendAtTheEndOfTheText) {
  EXPECT_EQ(keyboard.windowTitle(), "Q U I N D E L    S O F T");
  EXPECT_EQ(Text(), "");
  // Typed on a physical keyboard, unfiltered; the keys then append after it wherever the caret is.
  QTest::keyClicks(keyboard.Edit1, "2x.");
  // The caret is moved to the start to show that the keys still append after the typed "2x.".
  keyboard.Edit1->setCursorPosition(0);
  // Pairs of the key tapped and the text it must append; "." gives "," and "+" gives " + ".
  const std::pair<const char*, const char*> keys[] = {
      {"C", "C"}, {".", ","}, {"+", " + "}, {"0", "0"}, {"W", "W"}};
  QString expected = "2x.";
  for (const auto& [key, appended] : keys) {
    TapKey(key);
    expected += appended;
    EXPECT_EQ(Text(), expected) << key;
  }
  Tap(keyboard.SpaceBar);
  EXPECT_EQ(Text(), expected + " ");

  // Every letter and digit has its key, the letters in AZERTY rows.
  for (char key : std::string("AZERTYUIOPQSDFGHJKLMWXCVBN0123456789"))
    EXPECT_NE(Button(*keyboard.Panel1, QString(key)), nullptr);
  // These places match kKeys, each key being 41 by 41 pixels.
  EXPECT_EQ(Button(*keyboard.Panel1, "A")->geometry(), QRect(8, 8, 41, 41));
  EXPECT_EQ(Button(*keyboard.Panel1, "Q")->geometry(), QRect(24, 56, 41, 41));
  EXPECT_EQ(Button(*keyboard.Panel1, "W")->geometry(), QRect(48, 104, 41, 41));
  EXPECT_EQ(keyboard.SpaceBar->geometry(), QRect(152, 160, 289, 41));
}

TEST_F(KeyboardTest, MetAndZonderAppendTheirWordOnlyWhenTheyBecomeChosen) {
  struct Case {
    std::vector<QString> taps;
    QString text;
  };
  // A second tap on an already chosen radio button adds nothing, so "Met", "Met" gives one word; a
  // word's trailing blank meeting the next word's leading blank gives the double spaces.
  const Case cases[] = {
      {{"Met", "Zonder", "Met"}, " MET  ZONDER  MET "},
      {{"Met", "Met"}, " MET "},
      {{"Zonder", "Zonder", "Met"}, " ZONDER  MET "},
  };
  for (const Case& c : cases) {
    // A fresh, unbound keyboard for each case, so no radio choice carries over between cases.
    TFrmKeyboard fresh;
    EXPECT_FALSE(fresh.RBMet->isChecked() || fresh.RBZonder->isChecked());
    for (const QString& word : c.taps) Tap(word == "Met" ? fresh.RBMet : fresh.RBZonder);
    EXPECT_EQ(fresh.Edit1->text(), c.text);
  }
}

TEST_F(KeyboardTest, WissenEmptiesTheTextButKeepsTheChosenWord) {
  TapKey("B");
  Tap(keyboard.RBMet);
  Tap(keyboard.BitBtn2);
  EXPECT_EQ(Text(), "");
  EXPECT_TRUE(keyboard.RBMet->isChecked());
  // Met stays chosen after clearing, so tapping it again adds nothing, while Zonder, newly chosen,
  // adds its word.
  Tap(keyboard.RBMet);
  EXPECT_EQ(Text(), "");
  Tap(keyboard.RBZonder);
  EXPECT_EQ(Text(), " ZONDER ");
}

TEST_F(KeyboardTest, ClosingTheTextListAppendsItsTextAndABlank) {
  ui::TDBLookupComboBox& texts = *keyboard.DBLookupComboBox1;
  texts.showPopup();
  // The list holds one entry per "Teksten" record.
  EXPECT_EQ(texts.count(), dm.TTeksten.RecordCount());
  EXPECT_EQ(texts.itemText(0), "Zonder ijs");  // in the table's order
  // Closed without a choice: one blank.
  CloseTextList();
  EXPECT_EQ(Text(), " ");

  texts.showPopup();
  QAbstractItemView& list = *texts.view();
  // Clicking row 1 picks "Met citroen"; the close arrives through events, so the test waits for
  // the text to change.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(1, 0)).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Text() == " Met citroen "; }));
  // Closed again without a new choice: the same text again.
  texts.showPopup();
  CloseTextList();
  EXPECT_EQ(Text(), " Met citroen Met citroen ");
}

}  // namespace
}  // namespace till
