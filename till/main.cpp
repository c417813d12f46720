// The till: the sales screen over "zavro.dud" in the program's directory. One option:
// "--volledig-scherm" runs it full screen, scaled to the screen (also set in "zavro.ini").
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/application.h"
#include "till/database_dialogs.h"
#include "till/screen_mode.h"
#include "till/till_program.h"

int main(int argc, char** argv) {
  ui::TApplication application(argc, argv);
  till::UseDutchLocale();
  till::TDatabaseDialogsInstalled databaseDialogs;
  const std::string executablePath = QCoreApplication::applicationFilePath().toStdString();
  till::TTillProgram program(executablePath);
  if (till::FullScreenWanted(QCoreApplication::arguments(), executablePath)) {
    till::EnterFullScreen(*till::FrmMain, QGuiApplication::primaryScreen()->geometry());
    till::FrmMain->showFullScreen();
  } else {
    till::FrmMain->show();
  }
  return application.exec();
}
