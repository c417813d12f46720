// Saves a picture of the till's first screen, as a waiter sees it after start-up, or of a receipt.
//
//   zavro_screenshot [--volledig-scherm | --bon | --z | --tafel | --betalen] <path of the zavro program>
//                    <picture.png>
//
// The till reads the database beside the given program path; with --volledig-scherm it runs full
// screen, scaled to the screen. --bon adds an order to that database and pictures its receipt, --z
// also settles it and pictures the day closing, --tafel shows it on the sales screen, --betalen
// pictures the payment screen of its bill (use a copy of a demo database). Run it on a display
// (e.g. Xvfb).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <cstdio>

#include "platform/ui/application.h"
#include "till/doc_pictures.h"
#include "till/screen_mode.h"
#include "till/till_program.h"

int main(int argc, char** argv) {
  ui::TApplication application(argc, argv);
  till::UseDutchLocale();
  QStringList arguments = QCoreApplication::arguments();
  const bool fullScreen = arguments.removeAll(till::kFullScreenOption) > 0;
  const bool receipt = arguments.removeAll("--bon") > 0;
  const bool closing = arguments.removeAll("--z") > 0;
  const bool order = arguments.removeAll("--tafel") > 0;
  const bool payment = arguments.removeAll("--betalen") > 0;
  if (arguments.size() != 3) {
    std::fprintf(stderr,
                 "usage: zavro_screenshot [%s | --bon | --z | --tafel | --betalen] "
                 "<path of the zavro program> <picture.png>\n",
                 till::kFullScreenOption);
    return 2;
  }
  till::TTillProgram program(arguments[1].toStdString());
  if (receipt) return till::DemoReceiptPicture(*till::Dm, *till::FrmEtiket1).save(arguments[2]) ? 0 : 1;
  if (closing) return till::DemoClosingPicture(*till::Dm).save(arguments[2]) ? 0 : 1;
  if (payment) return till::DemoPaymentPicture(*till::Dm).save(arguments[2]) ? 0 : 1;
  if (fullScreen) {
    till::EnterFullScreen(*till::FrmMain, QGuiApplication::primaryScreen()->geometry());
    till::FrmMain->showFullScreen();
  } else {
    till::FrmMain->show();
  }
  // The screen lays itself out when first shown; the picture waits until it is on the display.
  QDeadlineTimer deadline(5000);
  while (!till::FrmMain->windowHandle()->isExposed() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  if (order) till::ShowDemoOrder(*till::FrmMain, *till::Dm);
  QCoreApplication::processEvents();
  if (!till::FrmMain->windowHandle()->isExposed()) {
    std::fprintf(stderr, "zavro_screenshot: the window did not appear\n");
    return 1;
  }
  if (!till::FrmMain->grab().save(arguments[2])) {
    std::fprintf(stderr, "zavro_screenshot: cannot write %s\n", qPrintable(arguments[2]));
    return 1;
  }
  return 0;
}
