// While a report is produced, the application keeps processing window events so that its own
// window (the preview, the progress window) can show pages and take a Cancel. Input meant for the
// application's other windows must wait: a tap on the screen behind could change the very records
// the run is walking.
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace rep {

// While alive, drops the user's input (mouse, keys, touch, wheel, shortcuts) meant for any window
// that was open when it was made, except `open` (nullptr: no exception). Windows that appear
// later, such as a dialog opened from the preview, take input as usual.
class TUserInputGuard : public QObject {
 public:
  explicit TUserInputGuard(const QWidget* open);
  ~TUserInputGuard() override;
  TUserInputGuard(const TUserInputGuard&) = delete;
  TUserInputGuard& operator=(const TUserInputGuard&) = delete;

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  bool Blocked(const QObject* receiver) const;

  std::vector<QPointer<QWidget>> blocked_;
};

}  // namespace rep
