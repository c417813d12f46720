// The till's application object. Every event Qt delivers passes through notify, which is therefore
// the one guard that keeps exceptions out of Qt's event handling: the silent abort ends quietly and
// any other failure goes to the general error display, after which the event loop goes on. The
// same display receives the exceptions the dataset framework hands to the application.
#pragma once

#include <QApplication>

class QKeyEvent;

namespace ui {

// A window that sees key presses before its controls do; the key still reaches the control.
class TKeyPreview {
 public:
  virtual void PreviewKeyPress(const QKeyEvent& event) = 0;

 protected:
  ~TKeyPreview() = default;
};

class TApplication : public QApplication {
 public:
  // Installs the general error display as the dataset framework's application exception handler
  // for the application's life.
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
