// The general error display: a failure that reaches the event loop is shown in a message box with
// its text and the program goes on. The silent abort (db::EAbort) is swallowed without a message:
// whoever raised it has already told the user what went wrong.
#pragma once

#include <functional>
#include <string>

namespace ui {

// Receives the text of each failure to show. The default shows a message box.
using TErrorSink = std::function<void(const std::string& message)>;

// Replaces the sink (an empty one restores the message box) and returns the previous one.
TErrorSink SetErrorSink(TErrorSink sink);

// Shows a failure's text through the sink.
void ShowError(const std::string& message);

// Call inside a catch block: swallows the silent abort and shows any other exception.
void HandleCurrentException() noexcept;

// Runs `action`; an exception it throws goes to HandleCurrentException.
template <typename Action>
void RunGuarded(Action&& action) noexcept {
  try {
    action();
  } catch (...) {
    HandleCurrentException();
  }
}

// Wraps a slot so that no exception leaves it: connect(button, &QPushButton::clicked, Guarded(...)).
template <typename Slot>
auto Guarded(Slot slot) {
  return [slot = std::move(slot)](auto&&... args) { RunGuarded([&] { slot(args...); }); };
}

// Replaces the sink for the life of the object (tests observe what would be shown).
class TErrorSinkScope {
 public:
  explicit TErrorSinkScope(TErrorSink sink) : previous_(SetErrorSink(std::move(sink))) {}
  ~TErrorSinkScope() { SetErrorSink(std::move(previous_)); }
  TErrorSinkScope(const TErrorSinkScope&) = delete;
  TErrorSinkScope& operator=(const TErrorSinkScope&) = delete;

 private:
  TErrorSink previous_;
};

}  // namespace ui
