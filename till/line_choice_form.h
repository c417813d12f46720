// The touch list of a bill's lines for moving or splitting them: a tap chooses a line or lets it go;
// "Deel van lijn" takes only the quantity typed on the keypad of the line last tapped (of 3 beers,
// 1). For a split, "Gelijke delen" instead pays the whole bill in the number of equal shares typed.
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "till/order_moves.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace till {

class TDm;

// What the waiter chose: lines (or parts of them), or for a split a number of equal shares.
struct TLineChoice {
  std::vector<TLinePart> parts;
  bool all = false;  // every line, whole
  int equalShares = 0;
};

class TFrmLijnkeuze : public QDialog {
 public:
  // The lines of the current order; `split` offers the equal shares.
  TFrmLijnkeuze(TDm& dm, bool split, QWidget* parent = nullptr);

  // Opens the dialog modally; the choice when it closed with OK (or "Gelijke delen").
  static std::optional<TLineChoice> Execute(TDm& dm, bool split, QWidget* parent);

  // Handlers.
  void PartOfLine();   // "Deel van lijn"
  void ChooseAll();    // "Alles"
  void EqualShares();  // "Gelijke delen"
  TLineChoice Choice() const;

  QListWidget* LstLijnen;
  QLineEdit* EdAantal;
  QPushButton* BtnDeel;
  QPushButton* BtnAlles;
  QPushButton* BtnGelijk;  // only for a split
  QPushButton* BtnOK;
  QPushButton* BtnAnnuleer;

 private:
  struct TLine {
    int number = 0;
    double quantity = 0;
    QString text;  // article and free text
    QString total;
    std::optional<double> part;
  };
  void ShowLine(int row);
  std::optional<double> TypedNumber();

  std::vector<TLine> lines_;
  int shares_ = 0;
};

}  // namespace till
