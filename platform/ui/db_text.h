// A label that shows one field of a data source's current record, in the field's display form.
#pragma once

#include <QLabel>

#include "platform/ui/field_control.h"

namespace ui {

class TDBText : public TFieldControl<QLabel> {
 public:
  explicit TDBText(QWidget* parent = nullptr) : TFieldControl(parent) {}

 protected:
  void ShowValue() override;
};

}  // namespace ui
