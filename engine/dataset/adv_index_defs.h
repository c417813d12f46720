// Advanced index definitions: the editable description of a table's indexes. Field lists are
// names separated by ";" (commas are accepted too when an index is built); the maximum indexed
// sizes are decimal numbers separated by ";", one per column.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/table_definitions.h"

namespace dud {

// Index options, as bits 0..5 of a set.
enum TDUDIndexOption : uint8_t {
  ixPrimary = 1 << 0,
  ixUnique = 1 << 1,
  ixDescending = 1 << 2,
  ixCaseInsensitive = 1 << 3,
  ixExpression = 1 << 4,
  ixNonMaintained = 1 << 5,
};
using TDUDIndexOptions = uint8_t;

class TDUDAdvIndexDef : public TDUDMetaObjectDef {
 public:
  std::string Fields;
  std::string DescFields;
  std::string CaseInsFields;
  TDUDIndexOptions Options = 0;
  std::string MaxIndexedSizes;
  bool Temporary = false;
};

class TDUDAdvIndexDefs : public TDUDMetaObjectDefs<TDUDAdvIndexDef> {
 public:
  TDUDAdvIndexDef& AddNew() { return Add(std::make_unique<TDUDAdvIndexDef>()); }
  // Copies the other list's indexes except the temporary ones and every index whose name
  // contains "TEMPORARY" in any letter case.
  void AssignPermanent(const TDUDAdvIndexDefs& other);
};

}  // namespace dud
