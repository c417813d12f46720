/*
 * Walks a B-tree index between an optional start bound and an optional end bound, and estimates
 * how many records lie between them. Each seek uses the prefix tree over the bound's columns to
 * land near the bound. It then reads records and steps until a record passes the bound by record
 * comparison, because the stored keys in the tree may be truncated. Estimate turns the tree paths
 * of the two edges into fractions of the index.
 */
#include "engine/storage/btree/index_range.h"

#include <algorithm>
#include <cmath>

namespace dud {

// Sums, level by level, the share of entries before the path; EntryNo 1 of 4 at the root and 3 of
// 10 below gives 0.25 + 0.075 = 0.325, and `after` adds one leaf slot, giving 0.35.
double ApproximatePosition(const TDUDKeyPath& path, bool after) {
  double position = 0, share = 1;
  for (size_t level = 0; level < path.Depth(); ++level) {
    const TDUDKeyPathLevel& l = path[level];
    // A level without entries ends the sum, since dividing by its count would be meaningless.
    if (l.EntryCount <= 0) break;
    share /= l.EntryCount;
    position += share * (l.EntryNo + (after && level + 1 == path.Depth() ? 1 : 0));
  }
  return position;
}

// A bound that is not present is held as null, so Edge treats that side as open.
TDUDIndexRange::TDUDIndexRange(TDUDBTreeRecordIndex& index, TDUDBaseRecordManager& records, int32_t sessionID,
                               const TDUDKeyBound* start, const TDUDKeyBound* end)
    : index_(index),
      records_(records),
      sessionID_(sessionID),
      start_(start && start->Present() ? start : nullptr),
      end_(end && end->Present() ? end : nullptr),
      tree_(index.Tree(sessionID)) {}

int TDUDIndexRange::CompareWithBound(const uint8_t* record, const TDUDKeyBound& bound) const {
  // bound.Key holds a record image, which StoredKeyOf also builds from, so the record and the
  // bound compare over the bound's field count.
  return index_.CompareRecordKeys(record, bound.Key.data(), bound.FieldCount);
}

bool TDUDIndexRange::PassesAsStart(const uint8_t* record, const TDUDKeyBound& bound) const {
  const int c = CompareWithBound(record, bound);
  // A record equal to the bound passes only when the bound is inclusive.
  return c > 0 || (c == 0 && !bound.Exclusive);
}

bool TDUDIndexRange::PassesAsEnd(const uint8_t* record, const TDUDKeyBound& bound) const {
  const int c = CompareWithBound(record, bound);
  return c < 0 || (c == 0 && !bound.Exclusive);
}

std::vector<uint8_t> TDUDIndexRange::StoredKeyOf(const TDUDKeyBound& bound) const {
  std::vector<uint8_t> key(index_.Key().KeySize());
  index_.Key().Build(bound.Key.data(), key.data());
  return key;
}

RecordID TDUDIndexRange::Read(const TDUDKeyPath& path, std::vector<uint8_t>& record) {
  // The record buffer is sized here, so callers may pass an empty vector.
  record.resize(static_cast<size_t>(records_.RecordSize()));
  return index_.ReadEntryRecord(sessionID_, tree_, path, record.data());
}

bool TDUDIndexRange::Step(TDUDKeyPath& path, bool forwards, std::vector<uint8_t>& record) {
  if (!tree_.Step(path, forwards)) return false;
  Read(path, record);
  return true;
}

bool TDUDIndexRange::SeekStart(const TDUDKeyBound& bound, TDUDKeyPath& path, std::vector<uint8_t>& record) {
  const int columns = bound.FieldCount;
  const std::vector<uint8_t> key = StoredKeyOf(bound);
  TDUDBTree prefix = index_.PrefixTree(sessionID_, columns);
  // Passing over the equal keys in the tree is only safe when the tree can tell them apart.
  const bool skipEqual = bound.Exclusive && !index_.Key().TruncatesWithin(columns <= 0 ? -1 : columns);
  // With truncation, an entry whose stored key equals the bound may still be above it in full, so
  // the seek starts at the first equal entry instead.
  bool found = skipEqual ? prefix.FindFirstAbove(key.data(), path) : prefix.FindFirstNotBelow(key.data(), path);
  if (found) Read(path, record);
  while (found && !PassesAsStart(record.data(), bound)) found = Step(path, true, record);
  return found;
}

bool TDUDIndexRange::SeekEnd(const TDUDKeyBound& bound, TDUDKeyPath& path, std::vector<uint8_t>& record) {
  const int columns = bound.FieldCount;
  const std::vector<uint8_t> key = StoredKeyOf(bound);
  TDUDBTree prefix = index_.PrefixTree(sessionID_, columns);
  // Start behind every entry that may still pass, then go back.
  const bool keepEqual = !bound.Exclusive || index_.Key().TruncatesWithin(columns <= 0 ? -1 : columns);
  bool found;
  // The seek lands just past the candidates and steps back once; when nothing lies above, it
  // starts from the last entry.
  if (keepEqual ? prefix.FindFirstAbove(key.data(), path) : prefix.FindFirstNotBelow(key.data(), path))
    found = tree_.Step(path, false);
  else
    found = tree_.Last(path);
  if (found) Read(path, record);
  while (found && !PassesAsEnd(record.data(), bound)) found = Step(path, false, record);
  return found;
}

bool TDUDIndexRange::Edge(bool first, TDUDKeyPath& path, std::vector<uint8_t>& record) {
  if (first && start_) return SeekStart(*start_, path, record);
  if (!first && end_) return SeekEnd(*end_, path, record);
  // An open side starts at the tree's first or last entry.
  if (!(first ? tree_.First(path) : tree_.Last(path))) return false;
  Read(path, record);
  return true;
}

int64_t TDUDIndexRange::Estimate(int64_t recordCount) {
  TDUDKeyPath first, last;
  std::vector<uint8_t> record;
  // An empty range, or an index with no entries, estimates 0.
  if (!Edge(true, first, record) || !Edge(false, last, record)) return 0;
  // The end uses the position after its last entry, so a range holding a single entry still has a
  // nonzero share.
  const double share = ApproximatePosition(last, true) - ApproximatePosition(first, false);
  // For shares 0.325 and 0.5, with 1000 records, the estimate is 175; edges that cross give a
  // negative share, which is clamped to 0.
  return std::clamp<int64_t>(std::llround(share * static_cast<double>(recordCount)), 0, recordCount);
}

}  // namespace dud
