// A cursor's place in the index it navigates by: the key path of its current record, valid while
// the index, the record, the table's change counter and the page manager's change generation are
// all still the ones it was computed at. Moving next or prior from a valid place costs one step.
#pragma once

#include <cstdint>

#include "engine/storage/btree/btree.h"
#include "engine/storage/records/record_id.h"

namespace dud {

struct TDUDIndexPositionCache {
  TDUDKeyPath Path;
  int32_t IndexID = -1;
  RecordID ID;
  int64_t ChangeCounter = -1;
  uint64_t PageGeneration = 0;

  bool Matches(int32_t indexID, RecordID id, int64_t changeCounter, uint64_t pageGeneration) const {
    return IndexID == indexID && ID == id && ChangeCounter == changeCounter && PageGeneration == pageGeneration;
  }
  void Invalidate() { IndexID = -1; }
};

}  // namespace dud
