/*
 * Builds one push button per TNavigateBtn and keeps their enabled state in step with a data
 * source's dataset. A private Link subclass of the data link calls EnableButtons whenever the
 * dataset opens or closes, changes, or enters or leaves editing, so every notification recomputes
 * every button from the dataset's present state. A click reaches BtnClick, which runs Act under
 * RunGuarded only while the link is active. LayOut shares the widget's width among the visible
 * buttons on every resize and after SetVisibleButtons.
 */
#include "platform/ui/db_navigator.h"

#include <QPushButton>

#include "platform/db/data_link.h"
#include "platform/db/dataset.h"
#include "platform/ui/error_display.h"

namespace ui {
namespace {

// Captions stand in for the buttons' pictures; the tooltips say what they do.
struct TButtonLook {
  const char* caption;
  const char* hint;
};

// Indexed by TNavigateBtn value: button i takes caption and tooltip from entry i, so the entries
// must stay in the enum's order.
constexpr TButtonLook kLooks[TDBNavigator::kButtonCount] = {
    {"|<", "First record"}, {"<", "Prior record"},  {">", "Next record"},    {">|", "Last record"},
    {"+", "Insert record"}, {"-", "Delete record"}, {"^", "Edit record"},    {"\u2714", "Post edit"},
    {"X", "Cancel edit"},   {"\u21BB", "Refresh data"}};

}  // namespace

class TDBNavigator::Link : public db::TDataLink {
 public:
  explicit Link(TDBNavigator& navigator) : navigator_(navigator) {}

 protected:
  void ActiveChanged() override { navigator_.EnableButtons(); }
  void DataSetChanged() override { navigator_.EnableButtons(); }
  void EditingChanged() override { navigator_.EnableButtons(); }

 private:
  TDBNavigator& navigator_;
};

TDBNavigator::TDBNavigator(QWidget* parent)
    : QWidget(parent), ConfirmDelete(AskOkCancel), link_(std::make_unique<Link>(*this)) {
  for (int i = 0; i < kButtonCount; ++i) {
    const auto which = static_cast<TNavigateBtn>(i);
    buttons_[i] = new QPushButton(QString::fromUtf8(kLooks[i].caption), this);
    buttons_[i]->setToolTip(kLooks[i].hint);
    // A click then leaves keyboard focus on the control that had it.
    buttons_[i]->setFocusPolicy(Qt::NoFocus);
    connect(buttons_[i], &QPushButton::clicked, this, [this, which] { BtnClick(which); });
  }
  // Starts 25 pixels per button and 25 high; LayOut shares whatever width the widget later gets.
  resize(kButtonCount * 25, 25);
  // With no data source yet, this disables every button.
  EnableButtons();
}

// The link is detached while the navigator is still whole, since its notifications call back into
// EnableButtons and the buttons.
TDBNavigator::~TDBNavigator() { link_->SetDataSource(nullptr); }

db::TDataSource* TDBNavigator::DataSource() const { return link_->DataSource(); }

void TDBNavigator::SetDataSource(db::TDataSource* source) {
  link_->SetDataSource(source);
  EnableButtons();
}

void TDBNavigator::SetVisibleButtons(std::initializer_list<TNavigateBtn> shown) {
  for (QPushButton* button : buttons_) button->setVisible(false);
  // Position follows the enum index, not the order of `shown`; the width counts each entry of
  // `shown`, duplicates included.
  for (TNavigateBtn button : shown) buttons_[button]->setVisible(true);
  resize(static_cast<int>(shown.size()) * 25, height());
  LayOut();
}

void TDBNavigator::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

// The shown buttons share the width equally.
void TDBNavigator::LayOut() {
  int shown = 0;
  // isVisibleTo tells the chosen buttons apart even before the navigator itself is shown.
  for (QPushButton* button : buttons_) shown += button->isVisibleTo(this) ? 1 : 0;
  if (shown == 0) return;
  int left = 0;
  for (int i = 0; i < kButtonCount; ++i) {
    if (!buttons_[i]->isVisibleTo(this)) continue;
    // Each edge is width * k / shown rounded down, so the widths differ by at most one pixel and
    // add up to the full width: width 10 with 3 shown gives edges 0, 3, 6, 10 and widths 3, 3, 4.
    const int right = width() * (left + 1) / shown;
    buttons_[i]->setGeometry(width() * left / shown, 0, right - width() * left / shown, height());
    ++left;
  }
}

void TDBNavigator::EnableButtons() {
  const db::TDataSet* dataSet = link_->Active() ? link_->DataSet() : nullptr;
  // An inactive link disables every button, refresh included.
  if (dataSet == nullptr) {
    for (QPushButton* button : buttons_) button->setEnabled(false);
    return;
  }
  const bool editing = link_->Editing();
  const bool canModify = dataSet->CanModify() && !link_->ReadOnly();
  // First and prior stay enabled unless Bof, next and last unless Eof.
  const bool atFirst = dataSet->Bof();
  const bool atLast = dataSet->Eof();
  buttons_[nbFirst]->setEnabled(!atFirst);
  buttons_[nbPrior]->setEnabled(!atFirst);
  buttons_[nbNext]->setEnabled(!atLast);
  buttons_[nbLast]->setEnabled(!atLast);
  buttons_[nbInsert]->setEnabled(canModify);
  buttons_[nbDelete]->setEnabled(canModify && !dataSet->IsEmpty());
  buttons_[nbEdit]->setEnabled(canModify && !editing);
  buttons_[nbPost]->setEnabled(canModify && editing);
  buttons_[nbCancel]->setEnabled(canModify && editing);
  buttons_[nbRefresh]->setEnabled(true);
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
  RunGuarded([&] {
    // A click while the link is inactive does nothing.
    if (link_->Active()) Act(button);
  });
}

void TDBNavigator::Act(TNavigateBtn button) {
  // Only called from BtnClick while the link is active, so the dataset is there.
  db::TDataSet& dataSet = *link_->DataSet();
  switch (button) {
    case nbFirst: return dataSet.First();
    case nbPrior: return dataSet.Prior();
    case nbNext: return dataSet.Next();
    case nbLast: return dataSet.Last();
    case nbInsert: return dataSet.Insert();
    case nbDelete: return DeleteAfterConfirming(dataSet, ConfirmDelete);
    case nbEdit: return dataSet.Edit();
    case nbPost: return dataSet.Post();
    case nbCancel: return dataSet.Cancel();
    case nbRefresh: return dataSet.Refresh();
  }
}

}  // namespace ui
