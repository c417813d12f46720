/*
 * Builds the on-screen keyboard dialog at fixed geometry, centred on its screen, in three parts:
 * the text row, the word group and the key panel. Every key, radio word and close of the text list
 * goes through AppendText, which adds to the end of Edit1 whatever the caret position; only
 * BitBtn2 clears it. The text list has entries only after BindData; Execute leaves that to
 * AskText, which makes a fresh dialog, binds it, publishes it in FrmKeyboard while it is open, and
 * returns the text only when OK closed it.
 */
#include "till/keyboard_form.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "platform/ui/db_lookup_combo_box.h"
#include "till/data/data_module.h"
#include "till/dialog_opening.h"
#include "till/form_style.h"
#include "till/till_program.h"

namespace till {
namespace {

// A key of the key panel: its caption, its place, and what it appends.
struct TKey {
  // The caption shown on the key, which may differ from what it appends.
  const char* caption;
  // The key's position within Panel1, in pixels.
  int left;
  int top;
  // What a tap appends; the "." key appends "," and the "+" key appends " + ".
  const char* appends;
};

// The letter rows are AZERTY; the digits form a block on the right.
constexpr TKey kKeys[] = {
    {"A", 8, 8, "A"},     {"Z", 66, 8, "Z"},     {"E", 125, 8, "E"},   {"R", 184, 8, "R"},
    {"T", 242, 8, "T"},   {"Y", 301, 8, "Y"},    {"U", 360, 8, "U"},   {"I", 418, 8, "I"},
    {"O", 477, 8, "O"},   {"P", 536, 8, "P"},    {"7", 632, 8, "7"},   {"8", 680, 8, "8"},
    {"9", 728, 8, "9"},   {"Q", 24, 56, "Q"},    {"S", 83, 56, "S"},   {"D", 143, 56, "D"},
    {"F", 202, 56, "F"},  {"G", 262, 56, "G"},   {"H", 321, 56, "H"},  {"J", 381, 56, "J"},
    {"K", 440, 56, "K"},  {"L", 500, 56, "L"},   {"M", 560, 56, "M"},  {"4", 632, 56, "4"},
    {"5", 680, 56, "5"},  {"6", 728, 56, "6"},   {"W", 48, 104, "W"},  {"X", 110, 104, "X"},
    {"C", 173, 104, "C"}, {"V", 236, 104, "V"},  {"B", 298, 104, "B"}, {"N", 361, 104, "N"},
    {".", 424, 104, ","}, {"1", 632, 104, "1"},  {"2", 680, 104, "2"}, {"3", 728, 104, "3"},
    {"0", 632, 152, "0"}, {"+", 680, 152, " + "}};
// Every key is a 41-pixel square; the space bar shares this height.
constexpr int kKeySize = 41;

}  // namespace

TFrmKeyboard::TFrmKeyboard(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Q U I N D E L    S O F T");
  setFixedSize(823, 415);
  BuildTextRow();
  BuildGroup();
  BuildKeys();
  // Moves the dialog so its centre lands on the centre of the available area of its screen; the
  // fixed size set above determines rect().
  move(screen()->availableGeometry().center() - rect().center());
}

void TFrmKeyboard::BuildTextRow() {
  Edit1 = new QLineEdit(this);
  Edit1->setGeometry(8, 8, 345, 57);
  Edit1->setFont(style::PixelFont(16, false));
  style::Fill(*Edit1, style::kYellow);
  // Keys made by MakeKey take no focus, so focus stays in Edit1 for typing on a physical keyboard.
  BitBtn2 = style::MakeKey(this, "<-------  Tekst Wissen", QRect(359, 8, 121, 57));
  connect(BitBtn2, &QPushButton::clicked, Edit1, &QLineEdit::clear);
  BitBtn1 = style::MakeKey(this, "OK", QRect(696, 8, 73, 49));
  // As the default button, OK accepts the dialog when Return is pressed in the text field.
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmKeyboard::BuildGroup() {
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setGeometry(8, 72, 761, 89);
  GroupBox1->setFont(style::PixelFont(24, false));
  // The two radio buttons are the group's only ones, so choosing one unchooses the other. Each
  // appends its word only when it becomes chosen: tapping the chosen one again adds nothing.
  const auto makeRadio = [this](const char* caption, const QRect& geometry, const QColor& color,
                                const char* word) {
    auto* radio = new QRadioButton(caption, GroupBox1);
    radio->setGeometry(geometry);
    radio->setFocusPolicy(Qt::NoFocus);
    style::Fill(*radio, color);
    connect(radio, &QRadioButton::toggled, this, [this, word](bool chosen) {
      if (chosen) AppendText(word);
    });
    return radio;
  };
  RBZonder = makeRadio("Zonder", QRect(8, 16, 113, 49), style::kRed, " ZONDER ");
  RBMet = makeRadio("Met", QRect(128, 16, 81, 49), style::kSkyBlue, " MET ");
  DBLookupComboBox1 = new ui::TDBLookupComboBox(GroupBox1);
  DBLookupComboBox1->setGeometry(224, 20, 521, 45);
  DBLookupComboBox1->setFont(style::PixelFont(32, false));
  DBLookupComboBox1->setFocusPolicy(Qt::NoFocus);
  DBLookupComboBox1->SetKeyField("Tekst");
  DBLookupComboBox1->SetListField("Tekst");
  // Whether or not a text was picked this time, the list's text goes in, with a blank after it.
  DBLookupComboBox1->OnCloseUp = [this] {
    // Text() is the list's current text, so closing without a new pick appends the previous pick
    // again. For example, after " Met citroen " it gives " Met citroen Met citroen ".
    AppendText(QString::fromStdString(DBLookupComboBox1->Text()) + " ");
  };
}

void TFrmKeyboard::BuildKeys() {
  Panel1 = new QWidget(this);
  Panel1->setGeometry(0, 175, 815, 213);
  Panel1->setFont(style::PixelFont(32, true));
  for (const TKey& key : kKeys) {
    QPushButton* button = style::MakeKey(Panel1, key.caption, QRect(key.left, key.top, kKeySize, kKeySize));
    // Each connection captures the key's own appended string.
    connect(button, &QPushButton::clicked, this, [this, appends = key.appends] { AppendText(appends); });
  }
  // The space bar has no caption, so it cannot be found by caption the way the other keys can.
  SpaceBar = style::MakeKey(Panel1, {}, QRect(152, 160, 289, kKeySize));
  connect(SpaceBar, &QPushButton::clicked, this, [this] { AppendText(" "); });
}

void TFrmKeyboard::BindData(TDm& dm) {
  DBLookupComboBox1->SetListSource(&dm.DsTeksten);
}

void TFrmKeyboard::AppendText(const QString& text) {
  // The text is always rebuilt as old text plus new text, so the caret position never matters.
  Edit1->setText(Edit1->text() + text);
}

std::optional<QString> TFrmKeyboard::Execute(TDm& dm, QWidget* parent) {
  // AskText gives no value unless the dialog was accepted, so any way of closing other than OK is
  // a Cancel.
  return AskText(FrmKeyboard, dm, parent);
}

}  // namespace till
