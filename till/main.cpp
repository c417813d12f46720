// The till: the sales screen over "zavro.dud" in the program's directory. No arguments, no
// configuration.
#include <QCoreApplication>

#include "platform/ui/application.h"
#include "till/database_dialogs.h"
#include "till/till_program.h"

int main(int argc, char** argv) {
  ui::TApplication application(argc, argv);
  till::UseDutchLocale();
  till::TDatabaseDialogsInstalled databaseDialogs;
  till::TTillProgram program(QCoreApplication::applicationFilePath().toStdString());
  till::FrmMain->show();
  return application.exec();
}
