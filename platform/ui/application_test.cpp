/*
 * Checks that failures thrown in event handlers and guarded slots reach the error display, and
 * that a key-preview window sees each key once. TErrorSinkScope collects the displayed messages
 * into a vector while it lives.
 */
#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <stdexcept>

#include "platform/db/errors.h"
#include "platform/ui/error_display.h"

namespace ui {
namespace {

class ThrowingObject : public QObject {
 public:
  explicit ThrowingObject(std::function<void()> fail) : fail_(std::move(fail)) {}
  bool event(QEvent*) override {
    fail_();
    return true;
  }

 private:
  std::function<void()> fail_;
};

TEST(ErrorDisplay, EventHandlersAndSlotsShowFailuresAndSwallowTheSilentAbort) {
  std::vector<std::string> shown;
  TErrorSinkScope sink([&](const std::string& message) { shown.push_back(message); });

  ThrowingObject failing([] { throw std::runtime_error("Bestand is beschadigd"); });
  QEvent event(QEvent::User);
  // notify catches the exception and returns false, so sendEvent reports the event as unhandled.
  EXPECT_FALSE(QCoreApplication::sendEvent(&failing, &event));
  ThrowingObject aborting([] { db::Abort(); });
  // The silent abort adds no message; the expected list has no entry for it.
  QCoreApplication::sendEvent(&aborting, &event);

  // A database error shows as the dataset name, a colon and the text. A thrown value of no known
  // type shows a generic text.
  auto slot = Guarded([](int code) { db::DatabaseError("fout " + std::to_string(code), "TOrders"); });
  slot(7);
  Guarded([] { throw 42; })();
  EXPECT_EQ(shown, (std::vector<std::string>{"Bestand is beschadigd", "TOrders: fout 7", "Onbekende fout"}));
}

class PreviewingWindow : public QWidget, public TKeyPreview {
 public:
  void PreviewKeyPress(const QKeyEvent& event) override { keys.push_back(event.key()); }
  std::vector<int> keys;
};

TEST(KeyPreview, TheWindowSeesEachKeyOnceBeforeItsControl) {
  PreviewingWindow window;
  auto* edit = new QLineEdit(&window);
  QTest::keyClick(edit, Qt::Key_A);
  // F4 means nothing to the edit and travels up to the window: still seen once.
  QTest::keyClick(edit, Qt::Key_F4);
  // Each key appears once and in order, although the edit hands F4 on up to the window.
  EXPECT_EQ(window.keys, (std::vector<int>{Qt::Key_A, Qt::Key_F4}));
  EXPECT_EQ(edit->text(), "a");
}

}  // namespace
}  // namespace ui
