// The controls of the settings screen's tabs, made in one place so that every tab looks alike: a
// label names each data-bound control, fonts and sizes are those of the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/ui/db_grid.h"
#include "platform/ui/db_navigator.h"

class QLabel;
class QWidget;

namespace ui {
class TDBCheckBox;
class TDBEdit;
class TDBLookupComboBox;
}  // namespace ui

namespace till {
class TDm;
}

namespace till::settings {

QLabel* MakeLabel(QWidget* parent, const QString& caption, const QPoint& place);
// An edit of `fieldName` (none: an edit that shows nothing).
ui::TDBEdit* MakeEdit(QWidget* parent, const std::string& fieldName, const QRect& geometry);
// A label and an edit of `fieldName` beside it.
ui::TDBEdit* MakeLabeledEdit(QWidget* parent, const QString& caption, const std::string& fieldName, const QRect& geometry);
ui::TDBCheckBox* MakeCheckBox(QWidget* parent, const QString& caption, const std::string& fieldName,
                              const QPoint& place);
// A lookup of `fieldName` (none: unbound) listing `listField` with key `keyField`.
ui::TDBLookupComboBox* MakeLookup(QWidget* parent, const std::string& fieldName, const std::string& keyField,
                                  const std::string& listField, const QRect& geometry);
// A navigator with these buttons (every one when none are named), 25 pixels a button.
ui::TDBNavigator* MakeNavigator(QWidget* parent, const QPoint& place,
                                std::initializer_list<ui::TNavigateBtn> buttons = {});
// A grid that only shows its records.
ui::TDBGrid* MakeGrid(QWidget* parent, const QRect& geometry, std::initializer_list<ui::TGridColumn> columns);
// A grid whose cells are edited in place, and that inserts, appends and deletes records.
ui::TDBGrid* MakeEditableGrid(QWidget* parent, const QRect& geometry,
                              std::initializer_list<ui::TGridColumn> columns);

// The receipt's options ("Ticket :" and a check box an option) from `place` on; the binding is left
// in `binders`.
void MakeTicketOptions(QWidget* parent, const QPoint& place, std::vector<std::function<void(TDm&)>>& binders);
// A choice of this machine's printer for each of the printer numbers 1 to `printers` that the
// destinations name: none, "PDF" or an installed printer.
void MakeTicketPrinterChoices(QWidget* parent, const QPoint& place, int printers,
                              std::vector<std::function<void(TDm&)>>& binders);

}  // namespace till::settings
