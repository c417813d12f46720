// A dialog opened by a handler is published in its process-wide reference while it is open (code
// that runs meanwhile reaches it there); when it closes the reference names again what it named
// before, never a destroyed window.
#pragma once

namespace till {

template <typename Dialog>
class TPublishedDialog {
 public:
  TPublishedDialog(Dialog*& reference, Dialog& dialog) : reference_(reference), previous_(reference) {
    reference = &dialog;
  }
  ~TPublishedDialog() { reference_ = previous_; }
  TPublishedDialog(const TPublishedDialog&) = delete;
  TPublishedDialog& operator=(const TPublishedDialog&) = delete;

 private:
  Dialog*& reference_;
  Dialog* previous_;
};

}  // namespace till
