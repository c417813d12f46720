// The groups of a grouping operator kept in memory while its input is read once, in any order:
// each group holds its key and one aggregate state per aggregate of the select list and HAVING.
// A row's key is looked up by its exact bytes first; a key not seen before is then looked up by
// the ordering comparison of the group columns, so that keys that compare equal without being
// the same bytes (0.0 and -0.0, say) form one group, as they do in a run of sorted rows. The
// groups are read back in ascending key order, the order a temporary index over the group columns
// gives (NULL lowest).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/variant.h"
#include "engine/sql/expr/expr_node_aggregate.h"

namespace dud {

class TDUDGroupKeyRow;

class TDUDHashedGroups {
 public:
  struct Group {
    std::vector<TDUDVariant> key;  // owned values
    std::vector<TDUDAggregateState> states;
  };

  // `keyRow` compares keys (10340 when two values cannot be compared).
  TDUDHashedGroups(const TDUDGroupKeyRow& keyRow, size_t aggregateCount);

  // The group of the key, made (with an owned copy of the key) when it is new. The values may be
  // borrowed from the input's current row.
  Group& Find(const std::vector<TDUDVariant>& key);
  size_t Count() const { return groups_.size(); }
  // Every group, in ascending key order.
  std::vector<Group*> Ordered() const;

 private:
  struct KeyOrder {
    const TDUDGroupKeyRow* keyRow;
    bool operator()(const std::vector<TDUDVariant>* a, const std::vector<TDUDVariant>* b) const;
  };

  const TDUDGroupKeyRow& keyRow_;
  size_t aggregateCount_;
  std::vector<std::unique_ptr<Group>> groups_;
  std::unordered_map<std::string, Group*> byBytes_;
  std::map<const std::vector<TDUDVariant>*, Group*, KeyOrder> byOrder_;
  // The key bytes of the row being looked up, kept to spare an allocation per row.
  std::string bytes_;
};

}  // namespace dud
