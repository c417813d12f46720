/*
 * Holds a dataset's field and index definitions as owned lists, finding names regardless of case
 * through SameName. Add numbers each field definition with its 1-based position at the moment it
 * is added, so numbering restarts at 1 after Clear. Clear also resets Updated. FindIndexForFields
 * makes two passes, an exact match first and a prefix match second, and skips descending and
 * expression indexes.
 */
#include "platform/db/field_defs.h"

#include "platform/db/names.h"

namespace db {

TFieldDef& TFieldDefs::Add(std::string name, TFieldType dataType, int size, bool required) {
  // Count()+1 is evaluated before the push, giving the new definition its 1-based position.
  items_.push_back(std::make_unique<TFieldDef>(std::move(name), dataType, size, required, Count() + 1));
  return *items_.back();
}

void TFieldDefs::Clear() {
  items_.clear();
  updated_ = false;
}

int TFieldDefs::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameName(items_[i]->Name(), name)) return i;
  }
  return -1;
}

const TFieldDef* TFieldDefs::Find(std::string_view name) const {
  const int index = IndexOf(name);
  return index < 0 ? nullptr : items_[index].get();
}

TIndexDef& TIndexDefs::Add(std::string name, std::string fields, TIndexOptions options) {
  items_.push_back(std::make_unique<TIndexDef>(std::move(name), std::move(fields), options));
  return *items_.back();
}

void TIndexDefs::Clear() {
  items_.clear();
  updated_ = false;
}

const TIndexDef* TIndexDefs::Find(std::string_view name) const {
  for (const auto& item : items_) {
    if (SameName(item->Name(), name)) return item.get();
  }
  return nullptr;
}

const TIndexDef* TIndexDefs::FindIndexForFields(std::string_view fields) const {
  const std::vector<std::string> wanted = SplitNames(fields);
  // An empty field list selects no index.
  if (wanted.empty()) return nullptr;
  auto matches = [&](const TIndexDef& index, bool exact) {
    if (index.Options().descending || index.Options().expression) return false;
    const std::vector<std::string> columns = SplitNames(index.Fields());
    // In the prefix pass the index must have at least as many columns as asked for.
    if (exact ? columns.size() != wanted.size() : columns.size() < wanted.size()) return false;
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (!SameName(columns[i], wanted[i])) return false;
    }
    return true;
  };
  // For "ID" with indexes "ID;NAAM" then "ID", the exact pass picks "ID" even though it is listed
  // second.
  for (bool exact : {true, false}) {
    for (const auto& item : items_) {
      if (matches(*item, exact)) return item.get();
    }
  }
  return nullptr;
}

}  // namespace db
