// Full-screen mode for a kiosk or touch screen: the sales screen covers the whole screen and its
// design, with every dialog opened from it, is drawn larger (or smaller) by one factor so that it
// fills the screen. Without it the till keeps its designed sizes on a maximised window.
#pragma once

#include <QRect>
#include <QStringList>
#include <string>

namespace till {

class TFrmMain;

// The command-line option that asks for full-screen mode.
inline constexpr const char* kFullScreenOption = "--volledig-scherm";

// Whether the till runs full screen: `arguments` (the program's, its name first) hold
// kFullScreenOption, or the settings file "zavro.ini" beside the program says
// "VolledigScherm=true" in its group "[Scherm]".
bool FullScreenWanted(const QStringList& arguments, const std::string& executablePath);

// Scales the sales screen, and every dialog shown from now on, by the largest factor at which the
// screen's design fits `screen`, and has the screen cover `screen` when it is laid out.
void EnterFullScreen(TFrmMain& frmMain, const QRect& screen);

}  // namespace till
