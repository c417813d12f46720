// Small types shared by datasets, fields, data sources and data links.
#pragma once

#include <cstdint>
#include <vector>

namespace db {

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening,
};

// Notifications a dataset sends to its data sources and through them to data links.
enum TDataEvent {
  deFieldChange,      // info: the field
  deRecordChange,     // the active record's values changed as a whole (editing began)
  deDataSetChange,    // the buffers were refilled
  deDataSetScroll,    // the buffers moved; info: the distance the buffered records moved
  deLayoutChange,     // the field list changed
  deUpdateRecord,     // controls write their pending edits into the record
  deUpdateState,      // the state changed
  deCheckBrowseMode,  // the dataset is about to leave the record
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };

// Where a record buffer stands: on a stored record, before the first, after the last, or on a
// record being inserted (which carries the bookmark of the record it stands before).
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };

// A copy of a record's bookmark; empty means none.
using TBookmark = std::vector<uint8_t>;

enum TDataAction { daFail, daAbort, daRetry };

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

struct TLocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;
};

struct TFilterOptions {
  bool caseInsensitive = false;    // foCaseInsensitive
  bool noPartialCompare = false;   // foNoPartialCompare
};

}  // namespace db
