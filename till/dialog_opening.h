// Opening a dialog from a handler. Each opening makes a fresh dialog, publishes it in its
// process-wide reference while it is open (code that runs meanwhile reaches it there), shows it
// modally and destroys it; the reference then names again what it named before, never a destroyed
// window.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <optional>

#include "platform/ui/modal_dialog.h"

namespace till {

class TDm;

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

// Opens a dialog whose answer is the text of its Edit1, over the data module; the text when the
// dialog closed with OK.
template <typename Dialog>
std::optional<QString> AskText(Dialog*& reference, TDm& dm, QWidget* parent) {
  Dialog dialog(parent);
  dialog.BindData(dm);
  TPublishedDialog published(reference, dialog);
  if (ui::ShowModal(dialog) != QDialog::Accepted) return std::nullopt;
  return dialog.Edit1->text();
}

}  // namespace till
