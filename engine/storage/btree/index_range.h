// The records of one index between two key bounds, found by seeking in the B-tree rather than by
// walking the table. Stored keys keep only the first characters of long strings, so the tree
// alone cannot place a record that ties with a bound on such a part: every candidate's record is
// read and judged on its full values, and the seeks start early enough (or stop late enough) that
// no such record is skipped.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/btree/btree_record_index.h"
#include "engine/storage/tables/cursor_state.h"

namespace dud {

// Where the path's entry lies in the leaf level, as a fraction from 0 (first entry) to 1 (past the
// last), estimated from the entry numbers along the path as though the tree were balanced: the
// start of the entry, or its end (`after`).
double ApproximatePosition(const TDUDKeyPath& path, bool after);

class TDUDIndexRange {
 public:
  // Either bound may be absent (no limit on that side).
  TDUDIndexRange(TDUDBTreeRecordIndex& index, TDUDBaseRecordManager& records, int32_t sessionID,
                 const TDUDKeyBound* start, const TDUDKeyBound* end);

  TDUDBTree& Tree() { return tree_; }

  // The record's key against the bound's key on the bound's columns, on full values: -1, 0 or 1.
  int CompareWithBound(const uint8_t* record, const TDUDKeyBound& bound) const;
  // Whether the record passes the bound as a lower (start) or upper (end) limit.
  bool PassesAsStart(const uint8_t* record, const TDUDKeyBound& bound) const;
  bool PassesAsEnd(const uint8_t* record, const TDUDKeyBound& bound) const;
  bool AfterStart(const uint8_t* record) const { return !start_ || PassesAsStart(record, *start_); }
  bool BeforeEnd(const uint8_t* record) const { return !end_ || PassesAsEnd(record, *end_); }

  // The first entry (first = true) or the last one whose record passes the near bound, with the
  // record read into `record`; false when there is none. The far bound is the caller's to test.
  bool Edge(bool first, TDUDKeyPath& path, std::vector<uint8_t>& record);
  // The first entry whose record passes `bound` as a start.
  bool SeekStart(const TDUDKeyBound& bound, TDUDKeyPath& path, std::vector<uint8_t>& record);
  // The last entry whose record passes `bound` as an end.
  bool SeekEnd(const TDUDKeyBound& bound, TDUDKeyPath& path, std::vector<uint8_t>& record);
  // Moves to the neighbouring entry and reads its record; false at the end of the index.
  bool Step(TDUDKeyPath& path, bool forwards, std::vector<uint8_t>& record);
  // The estimated number of records in the range, of `recordCount` in the index: 0 when either end
  // holds no record.
  int64_t Estimate(int64_t recordCount);
  // Reads the record of the path's entry and returns its id.
  RecordID Read(const TDUDKeyPath& path, std::vector<uint8_t>& record);

 private:
  std::vector<uint8_t> StoredKeyOf(const TDUDKeyBound& bound) const;

  TDUDBTreeRecordIndex& index_;
  TDUDBaseRecordManager& records_;
  int32_t sessionID_;
  const TDUDKeyBound* start_;
  const TDUDKeyBound* end_;
  TDUDBTree tree_;
};

}  // namespace dud
