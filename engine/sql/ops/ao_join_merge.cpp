// The join's merge. Both inputs are read in key order (any order without join columns, where
// every key is equal). Rows with a NULL key or a key the other side lacks match nothing. Equal
// keys form a group: each outer row of the key is paired with every inner row of the group. The
// first outer row finds the group's end as it reads the inner rows; for each further outer row
// of the key the group is read again from its bookmark, so duplicate keys on both sides yield
// every pair while a key the outer side holds once reads its inner rows once. `matched_`
// remembers which group rows found a partner for RIGHT and FULL.
#include <utility>

#include "engine/core/errors.h"
#include "engine/sql/ops/ao_join.h"
#include "engine/sql/ops/ao_paired_rows.h"

namespace dud {

void TDUDAOJoin::StreamFirst() {
  outer_.Input->First();
  inner_.Input->First();
  phase_ = Phase::Scan;
  pending_ = Pending::None;
  Advance();
}

void TDUDAOJoin::Advance() {
  Perform(std::exchange(pending_, Pending::None));
  outer_.Absent = inner_.Absent = false;
  for (;;) {
    bool yielded = false;
    switch (phase_) {
      case Phase::Scan:
        yielded = ScanStep();
        break;
      case Phase::Group:
        yielded = GroupStep();
        break;
      case Phase::Leftovers:
        yielded = LeftoversStep();
        break;
      case Phase::Done:
        return;
    }
    if (yielded) return;
  }
}

void TDUDAOJoin::Perform(Pending action) {
  switch (action) {
    case Pending::None:
      break;
    case Pending::Outer:
      outer_.Input->Next();
      break;
    case Pending::Inner:
      inner_.Input->Next();
      break;
    case Pending::GroupInner:
      inner_.Input->Next();
      ++position_;
      break;
    case Pending::GroupOuter:
      NextOuterInGroup();
      break;
  }
}

bool TDUDAOJoin::ScanStep() {
  const bool outerEnd = outer_.Input->Eof();
  const bool innerEnd = inner_.Input->Eof();
  if (outerEnd && innerEnd) {
    phase_ = Phase::Done;
    return false;
  }
  if (innerEnd) return Unmatched(outer_, Pending::Outer);
  if (outerEnd) return Unmatched(inner_, Pending::Inner);
  if (HasNull(ReadKey(outer_))) return Unmatched(outer_, Pending::Outer);
  if (HasNull(ReadKey(inner_))) return Unmatched(inner_, Pending::Inner);
  const int order = CompareKeys(outer_.Values, inner_.Values);
  if (order < 0) return Unmatched(outer_, Pending::Outer);
  if (order > 0) return Unmatched(inner_, Pending::Inner);
  EnterGroup();
  return false;
}

void TDUDAOJoin::EnterGroup() {
  groupKey_ = CopyColumns(*outer_.Input, outer_.Key);
  groupStart_ = inner_.Input->ResultDataset()->GetBookmark();
  groupSize_ = 0;
  groupSized_ = false;
  matched_.clear();
  position_ = 0;
  outerMatched_ = false;
  phase_ = Phase::Group;
}

bool TDUDAOJoin::GroupStep() {
  for (;; Perform(Pending::GroupInner)) {
    if (!AtGroupRow()) break;
    if (!condition_ || condition_->IsTrue()) {
      matched_[position_] = true;
      outerMatched_ = true;
      pending_ = Pending::GroupInner;
      return true;
    }
  }
  if (!outerMatched_ && outer_.KeepUnmatched) return YieldAlone(outer_, Pending::GroupOuter);
  NextOuterInGroup();
  return false;
}

bool TDUDAOJoin::AtGroupRow() {
  if (groupSized_) return position_ < groupSize_;
  if (inner_.Input->Eof() || !InGroup(inner_)) {
    groupSize_ = position_;
    groupSized_ = true;
    return false;
  }
  matched_.push_back(false);
  return true;
}

void TDUDAOJoin::NextOuterInGroup() {
  outer_.Input->Next();
  if (!outer_.Input->Eof() && InGroup(outer_)) {
    RewindInner();
    outerMatched_ = false;
  } else if (inner_.KeepUnmatched) {
    RewindInner();
    phase_ = Phase::Leftovers;
  } else {
    phase_ = Phase::Scan;  // the inner input already stands after the group
  }
}

bool TDUDAOJoin::LeftoversStep() {
  while (position_ < groupSize_) {
    if (!matched_[position_]) return YieldAlone(inner_, Pending::GroupInner);
    Perform(Pending::GroupInner);
  }
  phase_ = Phase::Scan;
  return false;
}

void TDUDAOJoin::RewindInner() {
  inner_.Input->ResultDataset()->GotoBookmark(groupStart_);
  position_ = 0;
}

bool TDUDAOJoin::YieldAlone(Side& side, Pending then) {
  (&side == &outer_ ? inner_ : outer_).Absent = true;
  pending_ = then;
  return true;
}

bool TDUDAOJoin::Unmatched(Side& side, Pending then) {
  if (side.KeepUnmatched) return YieldAlone(side, then);
  Perform(then);
  return false;
}

const std::vector<TDUDVariant>& TDUDAOJoin::ReadKey(Side& side) {
  ReadColumns(*side.Input, side.Key, side.Values);
  return side.Values;
}

int TDUDAOJoin::CompareKeys(const std::vector<TDUDVariant>& outer, const std::vector<TDUDVariant>& inner) {
  return CompareRows(outer, inner, [&](size_t pair, const char* reason) {
    RaiseError(10328, outer_.Input->Column(outer_.Key[pair]).ShownName(),
               inner_.Input->Column(inner_.Key[pair]).ShownName(), reason);
  });
}

bool TDUDAOJoin::InGroup(Side& side) {
  const std::vector<TDUDVariant>& key = ReadKey(side);
  return &side == &outer_ ? CompareKeys(key, groupKey_) == 0 : CompareKeys(groupKey_, key) == 0;
}

}  // namespace dud
