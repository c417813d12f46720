// A row of buttons acting on a data source's dataset: first, prior, next, last, insert, delete,
// edit, post, cancel and refresh, or the subset an instance shows. Buttons that cannot act in the
// dataset's present state are disabled. Delete asks "Delete record?" first.
#pragma once

#include <QWidget>
#include <array>
#include <initializer_list>
#include <memory>

#include "platform/ui/confirm_delete.h"

class QPushButton;

namespace db {
class TDataSource;
}

namespace ui {

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };

class TDBNavigator : public QWidget {
 public:
  static constexpr int kButtonCount = nbRefresh + 1;

  explicit TDBNavigator(QWidget* parent = nullptr);
  ~TDBNavigator() override;

  db::TDataSource* DataSource() const;
  void SetDataSource(db::TDataSource* source);
  // Shows these buttons, in the row's fixed order, and hides the others.
  void SetVisibleButtons(std::initializer_list<TNavigateBtn> buttons);
  QPushButton* Button(TNavigateBtn button) const { return buttons_[button]; }

  // Does what the button does; a failure goes to the general error display.
  void BtnClick(TNavigateBtn button);

  // Asked before a delete; the default shows a message box.
  TConfirm ConfirmDelete;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Link;

  void Act(TNavigateBtn button);
  void EnableButtons();
  void LayOut();

  std::unique_ptr<Link> link_;
  std::array<QPushButton*, kButtonCount> buttons_;
};

}  // namespace ui
