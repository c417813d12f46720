/*
 * Builds the dialog that picks a bill's lines for a move or a split. The constructor copies each
 * line of the order table into lines_ and adds a list row for it, so row i of the list always
 * shows lines_[i]. Tapping selects and deselects rows, "Deel van lijn" stores a part on the row
 * last tapped, "Alles" selects every row whole, and "Gelijke delen" stores a share count and
 * accepts at once. Once the dialog has closed with Accepted, Execute reads the result through
 * Choice, which checks lines_ against the list's selection.
 */
#include "till/line_choice_form.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <string>

#include "engine/dataset/database_prompts.h"
#include "platform/db/field.h"
#include "platform/db/value_text.h"
#include "platform/ui/error_display.h"
#include "platform/ui/modal_dialog.h"
#include "till/data/data_module.h"
#include "till/data/payments.h"
#include "till/form_style.h"
#include "till/number_keypad.h"

namespace till {
namespace {

QString Number(double value) {
  return QString::fromStdString(db::FloatText(value));
}

// Callers return right after a refusal, so a refused entry changes neither lines_ nor the
// selection.
void Refuse(const std::string& message) {
  dud::DatabasePrompts().ShowInformation(message);
}

}  // namespace

TFrmLijnkeuze::TFrmLijnkeuze(TDm& dm, bool split, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(split ? "Splitsen: kies wat nu betaald wordt"
                       : "Verplaatsen: kies de lijnen (geen: de hele tafel)");
  setFixedSize(800, 560);
  setFont(style::PixelFont(16, true));
  LstLijnen = new QListWidget(this);
  LstLijnen->setGeometry(12, 12, 460, 536);
  LstLijnen->setFont(style::PixelFont(20, false));
  LstLijnen->setSelectionMode(QAbstractItemView::MultiSelection);
  LstLijnen->setSpacing(4);
  dud::TDUDTable& lines = dm.TOrderlyn;
  {
    // Holds the table's controls disabled for the walk below and lets them go when the block ends.
    db::TControlsDisabled quiet(lines);
    // The walk moves the table's cursor, so the current line is saved here and restored after the
    // loop; an empty bookmark is not restored.
    db::TBookmark current = lines.GetBookmark();
    for (lines.First(); !lines.Eof(); lines.Next()) {
      const db::TField& quantity = lines.FieldByName("AANTAL");
      QString text = QString::fromStdString(lines.FieldByName("ARTIKEL").AsString());
      const std::string free = lines.FieldByName("Omschrijving").AsString();
      if (!free.empty()) text += " " + QString::fromStdString(free);
      // A null AANTAL counts as 0, and PartOfLine then refuses every part of that line, since a
      // part must be above 0 and at most 0.
      lines_.push_back({lines.FieldByName("LIJNNUMMER").AsInteger(),
                        quantity.IsNull() ? 0 : quantity.AsFloat(),
                        text,
                        QString::fromStdString(CentsText(Cents(lines.FieldByName("LYNTOTAAL").AsCurrency()))),
                        {}});
      // The row is added empty and filled by ShowLine, so the row text is built in one place only.
      LstLijnen->addItem(QString());
      ShowLine(LstLijnen->count() - 1);
    }
    if (!current.empty()) lines.GotoBookmark(current);
  }

  constexpr int kLeft = 490;
  EdAantal = new QLineEdit(this);
  EdAantal->setGeometry(kLeft, 12, 292, 44);
  EdAantal->setFont(style::PixelFont(26, true));
  EdAantal->setAlignment(Qt::AlignRight);
  const QSize keys = MakeNumberKeypad(this, EdAantal, QPoint(kLeft, 62), 72);
  // The buttons start 8 px below the keypad; a keypad 300 px high puts them at 62 + 300 + 8 = 370.
  int top = 62 + keys.height() + 8;
  BtnDeel = style::MakeKey(this, "Deel van lijn", QRect(kLeft, top, 140, 56));
  connect(BtnDeel, &QPushButton::clicked, this, ui::Guarded([this](bool) { PartOfLine(); }));
  BtnAlles = style::MakeKey(this, "Alles", QRect(kLeft + 152, top, 140, 56));
  connect(BtnAlles, &QPushButton::clicked, this, ui::Guarded([this](bool) { ChooseAll(); }));
  BtnGelijk = style::MakeKey(this, "Gelijke delen", QRect(kLeft, top + 64, 292, 48));
  connect(BtnGelijk, &QPushButton::clicked, this, ui::Guarded([this](bool) { EqualShares(); }));
  BtnGelijk->setVisible(split);
  top += 120;
  BtnAnnuleer = style::MakeKey(this, "Annuleer", QRect(kLeft, top, 140, 64));
  connect(BtnAnnuleer, &QPushButton::clicked, this, &QDialog::reject);
  BtnOK = style::MakeKey(this, "OK", QRect(kLeft + 152, top, 140, 64));
  style::Fill(*BtnOK, style::kLime);
  // OK sets no shares, so Choice reads the list's selection.
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmLijnkeuze::ShowLine(int row) {
  const TLine& line = lines_[static_cast<size_t>(row)];
  // A part of 1 on a line of 3 shows as "1 van 3 x …"; a line with no part shows only its
  // quantity.
  const QString quantity =
      line.part ? Number(*line.part) + " van " + Number(line.quantity) : Number(line.quantity);
  LstLijnen->item(row)->setText(quantity + " x " + line.text + "   " + line.total);
}

std::optional<double> TFrmLijnkeuze::TypedNumber() {
  const std::string typed = EdAantal->text().trimmed().toStdString();
  const std::optional<double> number = db::ParseFloatText(typed);
  // The message tells an empty field apart from text that does not parse.
  if (!number) Refuse(typed.empty() ? "Tik eerst een aantal" : "Geen geldig aantal: " + typed);
  return number;
}

void TFrmLijnkeuze::PartOfLine() {
  const int row = LstLijnen->currentRow();
  if (row < 0) return Refuse("Tik eerst een lijn aan");
  const std::optional<double> part = TypedNumber();
  if (!part) return;
  TLine& line = lines_[static_cast<size_t>(row)];
  // The part must lie in (0, quantity]: of 3 beers, 1.5 and 3 pass, but 0 and 4 are refused.
  if (*part <= 0 || *part > line.quantity)
    return Refuse("Van deze lijn kan meer dan 0 en hoogstens " + db::FloatText(line.quantity));
  // A part equal to the whole quantity is stored as no part, so the line counts as whole and can
  // still let Choice report all.
  line.part = *part == line.quantity ? std::nullopt : part;
  // Choosing a part also selects the row, even if it was deselected.
  LstLijnen->item(row)->setSelected(true);
  ShowLine(row);
  EdAantal->clear();
}

void TFrmLijnkeuze::ChooseAll() {
  for (int row = 0; row < LstLijnen->count(); ++row) {
    // Clears every part, so Choice reports all as long as no row is deselected afterwards.
    lines_[static_cast<size_t>(row)].part.reset();
    LstLijnen->item(row)->setSelected(true);
    ShowLine(row);
  }
}

void TFrmLijnkeuze::EqualShares() {
  const std::optional<double> shares = TypedNumber();
  if (!shares) return;
  // Only whole numbers from 2 to 50 pass: 2.5 is refused because its int cast, 2, differs from it.
  if (*shares < 2 || *shares > 50 || *shares != static_cast<int>(*shares))
    return Refuse("Tik een aantal delen van 2 tot 50");
  shares_ = static_cast<int>(*shares);
  accept();
}

TLineChoice TFrmLijnkeuze::Choice() const {
  TLineChoice choice;
  choice.equalShares = shares_;
  // With equal shares, parts stays empty and all stays false.
  if (shares_ > 0) return choice;
  // An empty list never counts as all.
  choice.all = !lines_.empty();
  for (int row = 0; row < LstLijnen->count(); ++row) {
    const TLine& line = lines_[static_cast<size_t>(row)];
    if (!LstLijnen->item(row)->isSelected()) {
      choice.all = false;
      continue;
    }
    choice.parts.push_back({line.number, line.part});
    // Any deselected row or any partial line makes all false.
    if (line.part) choice.all = false;
  }
  return choice;
}

std::optional<TLineChoice> TFrmLijnkeuze::Execute(TDm& dm, bool split, QWidget* parent) {
  TFrmLijnkeuze dialog(dm, split, parent);
  // Cancelling gives nullopt; the dialog lives on this stack, so Choice is read before it is
  // destroyed.
  if (ui::ShowModal(dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

}  // namespace till
