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
namespace {

// Keys compare by value whatever their integer width: a small-integer field holds the key of an
// integer or auto-increment key field.
bool SameKey(const db::Variant& a, const db::Variant& b) {
  if (db::VarIsNull(a) || db::VarIsNull(b)) return false;
  return a.index() == b.index() ? a == b : db::VarToString(a) == db::VarToString(b);
}

// The row of `key` among `keys`, or -1.
int RowOfKey(const std::vector<db::Variant>& keys, const db::Variant& key) {
  const auto found = std::find_if(keys.begin(), keys.end(), [&](const db::Variant& k) { return SameKey(k, key); });
  return found == keys.end() ? -1 : static_cast<int>(found - keys.begin());
}

}  // namespace

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : TFieldControl(parent) {
  connect(this, &QComboBox::activated, this, [this](int row) { RunGuarded([this, row] { Picked(row); }); });
}

TDBLookupComboBox::~TDBLookupComboBox() {
  if (popup_ != nullptr) popup_->removeEventFilter(this);
  listLink_.SetDataSource(nullptr);
}

db::TDataSource* TDBLookupComboBox::ListSource() const {
  return listLink_.DataSource();
}

void TDBLookupComboBox::SetListSource(db::TDataSource* source) {
  listLink_.SetDataSource(source);
  ShowValue();
}

db::Variant TDBLookupComboBox::KeyValue() const {
  const int row = currentIndex();
  return row >= 0 ? keys_[static_cast<size_t>(row)] : db::Variant(db::Null{});
}

void TDBLookupComboBox::showPopup() {
  RunGuarded([this] {
    if (OnDropDown) OnDropDown();
  });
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
  db::TDataSet* dataSet = listLink_.Active() ? listLink_.DataSet() : nullptr;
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
  setCurrentIndex(RowOfKey(keys_, picked));
}


void TDBLookupComboBox::Picked(int row) {
  if (row < 0 || row >= static_cast<int>(keys_.size())) return;
  const db::Variant key = keys_[static_cast<size_t>(row)];
  if (listLink_.Active()) listLink_.DataSet()->Locate(keyField_, {key}, {});
  if (link_.Field() == nullptr) return;
  if (!link_.Edit()) return ShowValue();
  link_.Field()->SetValue(key);
}

void TDBLookupComboBox::ShowValue() {
  const db::TField* field = link_.Field();
  if (field == nullptr) {
    if (!link_.FieldName().empty()) setCurrentIndex(-1);
    return;
  }
  const db::Variant value = field->Value();
  if (const int row = RowOfKey(keys_, value); row >= 0) return setCurrentIndex(row);
  // Not among the rows read last: the list dataset names it, when it has it.
  std::string text;
  if (!db::VarIsNull(value) && listLink_.Active()) {
    RunGuarded([&] {
      const db::Variant found = listLink_.DataSet()->Lookup(keyField_, {value}, listField_).at(0);
      if (!db::VarIsNull(found)) text = db::VarToString(found);
    });
  }
  clear();
  keys_.clear();
  if (text.empty()) return;
  keys_.push_back(value);
  addItem(QString::fromStdString(text));
  setCurrentIndex(0);
}

}  // namespace ui
