#include "platform/ui/application.h"

#include <QKeyEvent>
#include <QWidget>

#include "platform/db/application_exceptions.h"
#include "platform/ui/error_display.h"

namespace ui {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // What the dataset framework must not let end an operation is shown like any other failure.
  db::SetApplicationExceptionHandler([] { HandleCurrentException(); });
}

TApplication::~TApplication() { db::SetApplicationExceptionHandler({}); }

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    // Qt hands a key press up the parent chain inside this one call, so the window sees it once.
    if (event->type() == QEvent::KeyPress && receiver->isWidgetType()) {
      if (auto* preview = dynamic_cast<TKeyPreview*>(static_cast<QWidget*>(receiver)->window()))
        preview->PreviewKeyPress(static_cast<const QKeyEvent&>(*event));
    }
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleCurrentException();
    return false;
  }
}

}  // namespace ui
