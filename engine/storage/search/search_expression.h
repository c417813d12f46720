// What the record search needs from a condition over whole records (a Locate request, a filter,
// a WHERE clause): evaluating it on a record, and, where it can, index conditions that every
// record satisfying it must meet, so that the search reads an index range instead of the table.
#pragma once

#include <cstdint>

#include "engine/storage/records/record_id.h"
#include "engine/storage/tables/cursor_state.h"

namespace dud {

class TDUDTableData;
class TDUDScanSearchConditionArray;

class TDUDSearchExpression {
 public:
  virtual ~TDUDSearchExpression() = default;

  // Whether the record (a memory record image of the table) satisfies the expression.
  virtual bool Evaluate(const uint8_t* record, RecordID id) = 0;
  // Appends index conditions on the table's indexes that every record satisfying the expression
  // meets. Returns true when together they are also sufficient: the expression then need not be
  // evaluated on the records the search reads. Derives nothing by default.
  virtual bool DeriveIndexConditions(const TDUDTableData&, TDUDScanSearchConditionArray&) { return false; }
};

// An expression given as a predicate on records; it offers no index conditions.
class TDUDRecordMatchExpression : public TDUDSearchExpression {
 public:
  explicit TDUDRecordMatchExpression(const TDUDRecordFilter& match) : match_(match) {}
  bool Evaluate(const uint8_t* record, RecordID id) override { return match_(record, id); }

 private:
  const TDUDRecordFilter& match_;
};

}  // namespace dud
