#include "platform/ui/db_lookup_combo_box.h"

#include <QAbstractItemView>
#include <QEvent>
#include <algorithm>

#include "platform/db/data_link.h"
#include "platform/db/data_source.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/ui/error_display.h"

namespace ui {

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent)
    : QComboBox(parent), link_(std::make_unique<db::TDataLink>()) {}

TDBLookupComboBox::~TDBLookupComboBox() {
  if (popup_ != nullptr) popup_->removeEventFilter(this);
  link_->SetDataSource(nullptr);
}

db::TDataSource* TDBLookupComboBox::ListSource() const {
  return link_->DataSource();
}

void TDBLookupComboBox::SetListSource(db::TDataSource* source) {
  link_->SetDataSource(source);
}

db::Variant TDBLookupComboBox::KeyValue() const {
  const int row = currentIndex();
  return row >= 0 ? keys_[static_cast<size_t>(row)] : db::Variant(db::Null{});
}

void TDBLookupComboBox::showPopup() {
  RunGuarded([this] { ReadList(); });
  QComboBox::showPopup();
  // The list's window closes by a pick, a key or a tap elsewhere; its hiding covers them all.
  QWidget* popup = view()->window();
  if (popup != this && popup != popup_) {
    popup_ = popup;
    popup_->installEventFilter(this);
  }
}

bool TDBLookupComboBox::eventFilter(QObject* watched, QEvent* event) {
  // The list hides before a pick is applied: the closing is reported once the pick is in.
  if (watched == popup_ && event->type() == QEvent::Hide)
    QMetaObject::invokeMethod(
        this,
        [this] {
          RunGuarded([this] {
            if (OnCloseUp) OnCloseUp();
          });
        },
        Qt::QueuedConnection);
  return QComboBox::eventFilter(watched, event);
}

void TDBLookupComboBox::ReadList() {
  db::TDataSet* dataSet = link_->Active() ? link_->DataSet() : nullptr;
  // Moving through a record being edited would post it: the list then stays as last read.
  if (dataSet != nullptr && dataSet->State() != db::dsBrowse) return;
  const db::Variant picked = KeyValue();
  std::vector<QString> texts;
  std::vector<db::Variant> keys;
  if (dataSet != nullptr) {
    const db::TBookmark here = dataSet->GetBookmark();
    db::TControlsDisabled quiet(*dataSet);
    const db::TField& listed = dataSet->FieldByName(listField_);
    const db::TField& key = dataSet->FieldByName(keyField_);
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
      texts.push_back(QString::fromStdString(listed.DisplayText()));
      keys.push_back(key.Value());
    }
    dataSet->GotoBookmark(here);
  }
  clear();
  keys_ = std::move(keys);
  for (const QString& text : texts) addItem(text);
  const auto found = db::VarIsNull(picked) ? keys_.end() : std::find(keys_.begin(), keys_.end(), picked);
  setCurrentIndex(found == keys_.end() ? -1 : static_cast<int>(found - keys_.begin()));
}

}  // namespace ui
