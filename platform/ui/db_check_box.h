// A check box that shows and edits one boolean field of a data source's current record (a null
// shows unchecked). Toggling it starts an edit of the record and writes the new value into the
// field at once; the record is stored when it is posted or left.
#pragma once

#include <QCheckBox>

#include "platform/ui/field_control.h"

namespace ui {

class TDBCheckBox : public TFieldControl<QCheckBox> {
 public:
  explicit TDBCheckBox(const QString& caption, QWidget* parent = nullptr);

  void SetReadOnly(bool readOnly) { link_.SetReadOnly(readOnly); }

 protected:
  void ShowValue() override;
  void nextCheckState() override;
};

}  // namespace ui
