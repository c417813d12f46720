/*
 * Filters user input application-wide while the guard lives. The constructor records every
 * top-level widget except `open`, and installs itself on the application. The destructor removes
 * it again. eventFilter passes each event to Blocked only when its type counts as user input.
 */
#include "report/user_input_guard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace rep {
namespace {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

}  // namespace

TUserInputGuard::TUserInputGuard(const QWidget* open) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != open) blocked_.emplace_back(window);
  // An application-level filter sees events for every object before they are delivered.
  qApp->installEventFilter(this);
}

TUserInputGuard::~TUserInputGuard() {
  qApp->removeEventFilter(this);
}

bool TUserInputGuard::Blocked(const QObject* receiver) const {
  const QWidget* window = nullptr;
  if (const auto* widget = qobject_cast<const QWidget*>(receiver)) {
    window = widget->window();
  } else if (const auto* handle = qobject_cast<const QWindow*>(receiver)) {
    for (const QPointer<QWidget>& candidate : blocked_)
      if (candidate && candidate->windowHandle() == handle) return true;
    return false;
  }
  return window != nullptr && std::any_of(blocked_.begin(), blocked_.end(),
                                          [window](const QPointer<QWidget>& w) { return w == window; });
}

bool TUserInputGuard::eventFilter(QObject* receiver, QEvent* event) {
  // Returning true discards the event. Every other event goes on as usual.
  return IsUserInput(event->type()) && Blocked(receiver);
}

}  // namespace rep
