// Saves a picture of the till's first screen, as a waiter sees it after start-up.
//
//   zavro_screenshot <path of the zavro program> <picture.png>
//
// The till reads the database beside the given program path. Run it on a display (e.g. Xvfb).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <cstdio>

#include "platform/ui/application.h"
#include "till/till_program.h"

int main(int argc, char** argv) {
  ui::TApplication application(argc, argv);
  till::UseDutchLocale();
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 3) {
    std::fprintf(stderr, "usage: zavro_screenshot <path of the zavro program> <picture.png>\n");
    return 2;
  }
  till::TTillProgram program(arguments[1].toStdString());
  till::FrmMain->show();
  till::FrmMain->activateWindow();
  // The screen lays itself out when it becomes active.
  QDeadlineTimer deadline(5000);
  while (!till::FrmMain->isActiveWindow() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QCoreApplication::processEvents();
  if (!till::FrmMain->isActiveWindow()) {
    std::fprintf(stderr, "zavro_screenshot: the window did not become active\n");
    return 1;
  }
  if (!till::FrmMain->grab().save(arguments[2])) {
    std::fprintf(stderr, "zavro_screenshot: cannot write %s\n", qPrintable(arguments[2]));
    return 1;
  }
  return 0;
}
