/*
 * Maps each grouping key to its group through two indexes. byBytes_, keyed by a byte encoding of
 * the values, catches exact repeats, and byOrder_, ordered by the key row's CompareKeys, finds
 * keys that compare equal with different bytes and gives Ordered its ascending order. groups_ owns
 * each Group through a unique_ptr, so the key vectors that byOrder_ points at stay in place as
 * groups are added.
 */
#include "engine/sql/ops/ao_hashed_groups.h"

#include <cstring>

#include "engine/sql/ops/ao_group_key_row.h"

namespace dud {
namespace {

// Appends the value's type, NULL state, length and bytes: equal bytes mean equal keys.
void AppendKeyBytes(std::string& bytes, const TDUDVariant& value) {
  const bool null = value.IsNull();
  const int32_t size = null ? 0 : value.DataSize();
  bytes.push_back(static_cast<char>(value.DataType()));
  // The NULL flag separates a NULL from an empty value, since both add no data bytes.
  bytes.push_back(null ? 1 : 0);
  // The length prefix keeps concatenated values unambiguous, so one value's bytes can never be
  // read as the start of the next column's encoding.
  char length[sizeof size];
  std::memcpy(length, &size, sizeof size);
  bytes.append(length, sizeof size);
  if (size > 0) bytes.append(reinterpret_cast<const char*>(value.Data()), static_cast<size_t>(size));
}

}  // namespace

bool TDUDHashedGroups::KeyOrder::operator()(const std::vector<TDUDVariant>* a,
                                            const std::vector<TDUDVariant>* b) const {
  return keyRow->CompareKeys(*a, *b) < 0;
}

TDUDHashedGroups::TDUDHashedGroups(const TDUDGroupKeyRow& keyRow, size_t aggregateCount)
    : keyRow_(keyRow), aggregateCount_(aggregateCount), byOrder_(KeyOrder{&keyRow}) {}

TDUDHashedGroups::Group& TDUDHashedGroups::Find(const std::vector<TDUDVariant>& key) {
  bytes_.clear();
  for (const TDUDVariant& value : key) AppendKeyBytes(bytes_, value);
  if (const auto found = byBytes_.find(bytes_); found != byBytes_.end()) return *found->second;
  // A key that compares equal but has new bytes joins the existing group. Its bytes are recorded
  // too, so the next row with those bytes is found in byBytes_ directly.
  if (const auto equal = byOrder_.find(&key); equal != byOrder_.end()) {
    byBytes_.emplace(bytes_, equal->second);
    return *equal->second;
  }
  auto group = std::make_unique<Group>();
  for (const TDUDVariant& value : key) group->key.emplace_back(value);  // owned copies
  // One state per aggregate, in the order the caller numbers them.
  group->states.resize(aggregateCount_);
  Group& made = *group;
  groups_.push_back(std::move(group));
  // byOrder_ is keyed by the address of the group's own copy, never the caller's vector, which may
  // be borrowed from the input row.
  byOrder_.emplace(&made.key, &made);
  byBytes_.emplace(bytes_, &made);
  return made;
}

std::vector<TDUDHashedGroups::Group*> TDUDHashedGroups::Ordered() const {
  std::vector<Group*> ordered;
  ordered.reserve(byOrder_.size());
  for (const auto& [key, group] : byOrder_) ordered.push_back(group);
  return ordered;
}

}  // namespace dud
