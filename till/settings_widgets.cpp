/*
 * Builds the settings screen's controls on a parent widget at fixed pixel positions. Each factory
 * makes one control, binds it to the named data field when it has one, and hands it back so the
 * caller can adjust it further. MakeLabeledEdit puts a MakeLabel to the left of a MakeEdit.
 * MakeEditableGrid starts from MakeGrid.
 */
#include "till/settings_widgets.h"

#include <QLabel>

#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"

namespace till::settings {
namespace {

// The side of a navigator button in pixels. A navigator is this many pixels tall, and this many
// pixels times its shown buttons wide.
constexpr int kNavigatorButtonSize = 25;
// Labels stand this far left of the control they name.
constexpr int kLabelWidth = 110;

}  // namespace

// Only the label's top-left corner is set; its size follows the caption.
QLabel* MakeLabel(QWidget* parent, const QString& caption, const QPoint& place) {
  auto* label = new QLabel(caption, parent);
  label->move(place);
  return label;
}

ui::TDBEdit* MakeEdit(QWidget* parent, const std::string& fieldName, const QRect& geometry) {
  auto* edit = new ui::TDBEdit(parent);
  edit->SetDataField(fieldName);
  edit->setGeometry(geometry);
  return edit;
}

ui::TDBEdit* MakeLabeledEdit(QWidget* parent, const QString& caption, const std::string& fieldName,
                             const QRect& geometry) {
  // The label sits a full kLabelWidth left of the edit and 4 pixels lower, to line up the text.
  // For example, an edit at (200, 40) gets its label at (90, 44).
  MakeLabel(parent, caption, QPoint(geometry.left() - kLabelWidth, geometry.top() + 4));
  return MakeEdit(parent, fieldName, geometry);
}

ui::TDBCheckBox* MakeCheckBox(QWidget* parent, const QString& caption, const std::string& fieldName,
                              const QPoint& place) {
  auto* box = new ui::TDBCheckBox(caption, parent);
  box->SetDataField(fieldName);
  box->move(place);
  return box;
}

ui::TDBLookupComboBox* MakeLookup(QWidget* parent, const std::string& fieldName, const std::string& keyField,
                                  const std::string& listField, const QRect& geometry) {
  auto* lookup = new ui::TDBLookupComboBox(parent);
  // An empty field name leaves the lookup unbound, so it only lists `listField` by `keyField`.
  if (!fieldName.empty()) lookup->SetDataField(fieldName);
  lookup->SetKeyField(keyField);
  lookup->SetListField(listField);
  lookup->setGeometry(geometry);
  return lookup;
}

ui::TDBNavigator* MakeNavigator(QWidget* parent, const QPoint& place, std::initializer_list<ui::TNavigateBtn> buttons) {
  auto* navigator = new ui::TDBNavigator(parent);
  // An empty list keeps the navigator's own buttons, and then the width counts all kButtonCount of
  // them.
  if (buttons.size() > 0) navigator->SetVisibleButtons(buttons);
  const int shown = buttons.size() > 0 ? static_cast<int>(buttons.size()) : ui::TDBNavigator::kButtonCount;
  // For example, three named buttons give a 75 by 25 pixel navigator.
  navigator->setGeometry(place.x(), place.y(), shown * kNavigatorButtonSize, kNavigatorButtonSize);
  return navigator;
}

ui::TDBGrid* MakeGrid(QWidget* parent, const QRect& geometry, std::initializer_list<ui::TGridColumn> columns) {
  auto* grid = new ui::TDBGrid(parent);
  grid->setGeometry(geometry);
  // Columns are added in the order given, so they appear left to right in that order.
  for (const ui::TGridColumn& column : columns) grid->AddColumn(column);
  return grid;
}

ui::TDBGrid* MakeEditableGrid(QWidget* parent, const QRect& geometry,
                              std::initializer_list<ui::TGridColumn> columns) {
  ui::TDBGrid* grid = MakeGrid(parent, geometry, columns);
  // This is the same grid as MakeGrid, with read-only switched off.
  grid->SetReadOnly(false);
  return grid;
}

}  // namespace till::settings
