#include "platform/ui/modal_dialog.h"

namespace ui {
namespace {

TModalRunner& Runner() {
  static TModalRunner runner = [](QDialog& dialog) { return dialog.exec(); };
  return runner;
}

}  // namespace

int ShowModal(QDialog& dialog) {
  return Runner()(dialog);
}

TModalRunnerScope::TModalRunnerScope(TModalRunner runner) : previous_(std::move(Runner())) {
  Runner() = std::move(runner);
}

TModalRunnerScope::~TModalRunnerScope() {
  Runner() = std::move(previous_);
}

}  // namespace ui
