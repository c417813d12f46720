// The keypad on PnlCijfers, shown by "Wijzig lijn" in place of the order's buttons: the entry mode,
// the value being typed, the digit keys and the mode buttons. Its buttons never take the focus, so
// the value field keeps it while keys are tapped.
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <array>

#include "platform/ui/error_display.h"
#include "till/form_style.h"
#include "till/main_form.h"
#include "till/screen_colors.h"

namespace till {
namespace {

// Each character typed into the value field passes the screen's key filter first: a dropped one
// never reaches the field, a changed one reaches it changed. Keys without text (arrows, function
// keys) pass untouched.
class TDoelKeyFilter : public QObject {
 public:
  explicit TDoelKeyFilter(TFrmMain& form) : QObject(&form), form_(form) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    QString passed;
    for (QChar key : typed) {
      form_.EdDoelKeyPress(key);
      if (!key.isNull()) passed += key;
    }
    if (passed == typed) return false;
    static_cast<QLineEdit*>(watched)->insert(passed);
    return true;
  }

 private:
  TFrmMain& form_;
};

// The pictures of the "min" and "Plus" keys: a bar, and a bar crossed by an upright one.
QIcon SignIcon(bool plus) {
  QPixmap picture(24, 24);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.fillRect(QRect(3, 10, 18, 4), Qt::black);
  if (plus) painter.fillRect(QRect(10, 3, 4, 18), Qt::black);
  return QIcon(picture);
}

}  // namespace

void TFrmMain::BuildKeypad() {
  PnlCijfers->setFont(style::PixelFont(13, true));
  auto* caption = new QLabel("Wijzigen", PnlCijfers);
  caption->setGeometry(8, 11, 95, 20);
  LblDoel = new QLabel("aantal :", PnlCijfers);
  LblDoel->setGeometry(109, 11, 60, 20);
  EdDoel = new QLineEdit(PnlCijfers);
  EdDoel->setGeometry(170, 10, 152, 24);
  EdDoel->installEventFilter(new TDoelKeyFilter(*this));

  BtnToetsenbord = style::MakeKey(PnlCijfers, "TEKSTEN   F5", QRect(32, 40, 138, 38));
  BtnToetsenbord->setFont(style::PixelFont(11, true));
  BitBtn17 = style::MakeKey(PnlCijfers, "wis", QRect(175, 40, 48, 36));
  BtnBevestig = style::MakeKey(PnlCijfers, "Uit F9", QRect(226, 41, 92, 34));
  BtnBevestig->setFont(style::PixelFont(24, true));
  QPalette red = BtnBevestig->palette();
  red.setColor(QPalette::ButtonText, kRed);
  BtnBevestig->setPalette(red);

  // Digits 1 to 9 in three rows from the bottom up; the row of 1 to 3 is not quite level.
  const std::array<QPushButton**, 9> digits = {&BitBtn1,  &BitBtn6, &BitBtn11, &BitBtn2, &BitBtn7,
                                               &BitBtn12, &BitBtn3, &BitBtn8,  &BitBtn13};
  const int lefts[] = {32, 88, 145};
  const int tops[] = {177, 177, 178, 128, 128, 128, 80, 80, 80};
  for (int i = 0; i < 9; ++i) {
    QPushButton* key = *digits[i] =
        style::MakeKey(PnlCijfers, QString::number(i + 1), QRect(lefts[i % 3], tops[i], 50, 50));
    connect(key, &QPushButton::clicked, this, ui::Guarded([this, i](bool) { DigitClick(i + 1); }));
  }
  nul = style::MakeKey(PnlCijfers, "0", QRect(32, 227, 106, 44));
  punt = style::MakeKey(PnlCijfers, ".", QRect(144, 227, 50, 43));
  min = style::MakeKey(PnlCijfers, {}, QRect(203, 80, 50, 48));
  min->setIcon(SignIcon(false));
  Plus = style::MakeKey(PnlCijfers, {}, QRect(204, 129, 50, 105));
  Plus->setIcon(SignIcon(true));
  BitBtn5 = style::MakeKey(PnlCijfers, "aantal", QRect(256, 80, 60, 50));
  BitBtn25 = style::MakeKey(PnlCijfers, "korting", QRect(256, 168, 60, 50));

  const std::pair<QPushButton*, void (TFrmMain::*)()> actions[] = {
      {BtnToetsenbord, &TFrmMain::BtnToetsenbordClick},
      {BitBtn17, &TFrmMain::BitBtn17Click},
      {BtnBevestig, &TFrmMain::BtnBevestigClick},
      {nul, &TFrmMain::nulClick},
      {punt, &TFrmMain::puntClick},
      {BitBtn5, &TFrmMain::BitBtn5Click},
      {BitBtn25, &TFrmMain::BitBtn25Click}};
  for (auto [button, action] : actions)
    connect(button, &QPushButton::clicked, this, ui::Guarded([this, action](bool) { (this->*action)(); }));
}

}  // namespace till
