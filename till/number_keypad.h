// The number keys of the till's dialogs: 7 8 9 / 4 5 6 / 1 2 3 / 0 , wis, square keys that append
// to a field (or, "wis", empty it) and take no focus, so typing on a physical keyboard goes on in
// the field.
#pragma once

#include <QPoint>
#include <QSize>

class QLineEdit;
class QWidget;

namespace till {

// Puts the keys on `parent` from `topLeft`, `key` pixels a key with a small gap; returns the size
// they take.
QSize MakeNumberKeypad(QWidget* parent, QLineEdit* field, const QPoint& topLeft, int key);

}  // namespace till
