/*
 * Lays out twelve square keys, three to a row, from topLeft. Each key appends its caption to the
 * field, or clears the field for "wis". The function returns the size of the block.
 */
#include "till/number_keypad.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSize>

#include "till/form_style.h"

namespace till {

QSize MakeNumberKeypad(QWidget* parent, QLineEdit* field, const QPoint& topLeft, int key) {
  constexpr int kGap = 6;
  const char* keys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ",", "wis"};
  for (int i = 0; i < 12; ++i) {
    const QString caption = keys[i];
    // With key 60, index 4 ("5") sits 66 pixels right of and 66 pixels below topLeft, and the
    // block is 192 by 258 pixels.
    const QRect place(topLeft.x() + (i % 3) * (key + kGap), topLeft.y() + (i / 3) * (key + kGap), key, key);
    QPushButton* button = style::MakeKey(parent, caption, place);
    QObject::connect(button, &QPushButton::clicked, field, [field, caption] {
      if (caption == "wis")
        field->clear();
      else
        field->setText(field->text() + caption);
    });
  }
  return QSize(3 * key + 2 * kGap, 4 * key + 3 * kGap);
}

}  // namespace till
