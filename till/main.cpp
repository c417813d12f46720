// The till: the sales screen over "zavro.dud". Where its files lie is told in till_files.h; the
// options in program_options.h ("zavro --help" lists them).
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <iostream>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/error_display.h"
#include "till/database_dialogs.h"
#include "till/program_options.h"
#include "till/read_only_notice.h"
#include "till/screen_mode.h"
#include "till/till_files.h"
#include "till/till_program.h"

namespace {

std::vector<std::string> ApplicationArguments() {
  std::vector<std::string> arguments;
  // Turns Qt's argument list, read from the application object, into strings for the option
  // parser.
  for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(argument.toStdString());
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  // Before the application object, which needs a display.
  if (till::HelpAsked(std::vector<std::string>(argv, argv + argc))) {
    std::cout << till::kProgramHelp;
    return 0;
  }
  ui::TApplication application(argc, argv);
  std::string error;
  const auto options = till::ParseProgramOptions(ApplicationArguments(), error);
  // Bad options print the parser's message and exit with code 2, before any file or database is
  // touched.
  if (!options) {
    std::cerr << error << "\n";
    return 2;
  }
  till::UseDutchLocale();
  till::TDatabaseDialogsInstalled databaseDialogs;
  till::TTillFiles files;
  // If the till's files cannot be found or the database cannot be prepared, the error goes to
  // stderr and to an error dialog, and the program exits with 1.
  try {
    files = till::TillFilesOfThisProcess(QCoreApplication::applicationFilePath().toStdString(), *options);
    till::PrepareDatabase(files, options->demo);
  } catch (const std::exception& e) {
    std::cerr << "zavro: " << e.what() << "\n";
    ui::ShowError(e.what());
    return 1;
  }
  till::TTillProgram program(files.HomePath(), files.databaseFile.string());
  // Full screen comes from the option or from FullScreenWanted; otherwise the window opens
  // normally.
  if (options->fullScreen || till::FullScreenWanted(QCoreApplication::arguments(), files.HomePath())) {
    till::EnterFullScreen(*till::FrmMain, QGuiApplication::primaryScreen()->geometry());
    till::FrmMain->showFullScreen();
  } else {
    till::FrmMain->show();
  }
  if (const auto notice = till::ReadOnlyNotice(till::Dm->DUDDatabase1))
    QTimer::singleShot(0, [message = *notice] { ui::ShowError(message); });
  return application.exec();
}
