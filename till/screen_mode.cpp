/*
 * Decides on full-screen mode from the command line or zavro.ini, and applies it by scaling the
 * sales screen to fit a screen rectangle.
 */
#include "till/screen_mode.h"

#include <QSettings>

#include "platform/ui/design_scale.h"
#include "till/main_form.h"
#include "till/settings_file.h"

namespace till {

bool FullScreenWanted(const QStringList& arguments, const std::string& executablePath) {
  // mid(1) drops the program's name, so only the arguments after it count.
  if (arguments.mid(1).contains(kFullScreenOption)) return true;
  const QSettings settings(SettingsFile(executablePath), QSettings::IniFormat);
  return settings.value("Scherm/VolledigScherm", false).toBool();
}

void EnterFullScreen(TFrmMain& frmMain, const QRect& screen) {
  const double factor = ui::FitScale(frmMain.DesignExtent(), screen.size());
  ui::SetDesignScale(factor);
  ui::ScaleWindow(frmMain, factor);
  frmMain.UseWholeScreen(screen);
}

}  // namespace till
