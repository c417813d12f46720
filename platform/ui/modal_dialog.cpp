#include "platform/ui/modal_dialog.h"

#include <QVariant>

#include "platform/ui/design_scale.h"

namespace ui {
namespace {

TModalRunner& Runner() {
  static TModalRunner runner = [](QDialog& dialog) { return dialog.exec(); };
  return runner;
}

}  // namespace

int ShowModal(QDialog& dialog) {
  // A dialog is built at its design size; it takes the program's scale once, when first shown.
  constexpr const char* kScaled = "designScaled";
  if (DesignScale() != 1 && !dialog.property(kScaled).toBool()) {
    ScaleWindow(dialog, DesignScale());
    dialog.setProperty(kScaled, true);
  }
  return Runner()(dialog);
}

TModalRunnerScope::TModalRunnerScope(TModalRunner runner) : previous_(std::move(Runner())) {
  Runner() = std::move(runner);
}

TModalRunnerScope::~TModalRunnerScope() {
  Runner() = std::move(previous_);
}

}  // namespace ui
