// The named colours of the till's screens, as RGB values.
#pragma once

#include <QColor>

namespace till {

inline const QColor kAqua(0x00, 0xFF, 0xFF);
inline const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
inline const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
inline const QColor kCream(0xFF, 0xFB, 0xF0);
inline const QColor kTeal(0x00, 0x80, 0x80);
inline const QColor kLime(0x00, 0xFF, 0x00);
inline const QColor kYellow(0xFF, 0xFF, 0x00);
inline const QColor kMediumGrey(0xA0, 0xA0, 0xA4);
inline const QColor kMaroon(0x80, 0x00, 0x00);
inline const QColor kRed(0xFF, 0x00, 0x00);
// Qt reports no desktop-background colour of the platform, so a fixed steel blue stands in for it.
inline const QColor kDesktop(0x3A, 0x6E, 0xA5);

}  // namespace till
