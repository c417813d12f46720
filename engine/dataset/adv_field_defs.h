// Advanced field definitions: the editable description of a table's fields that a TDUDTable and
// the DDL commands fill in before creating or restructuring a table. The inherited ObjectID is
// the field number: the stored field's object id, or -1 for a field that does not exist yet (a
// restructure matches the old records' values by it, so a renamed field keeps its data).
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/core/table_definitions.h"

namespace dud {

class TDUDAdvFieldDef : public TDUDMetaObjectDef {
 public:
  TDUDAdvancedFieldType AdvancedType = aftUnknown;
  bool Required = false;
  int32_t Size = 0;
  // NULL when unset.
  TDUDVariant DefaultValue;
  TDUDVariant MinValue;
  TDUDVariant MaxValue;

  int64_t AutoincIncrement = 1;
  int64_t AutoincInitialValue = 0;
  int64_t AutoincMinValue = 0;
  int64_t AutoincMaxValue = std::numeric_limits<int64_t>::max();
  bool AutoincCycled = false;

  uint8_t BlobCompressionAlgorithm = 0;
  uint8_t BlobCompressionMode = 0;
  int32_t BlobBlockSize = 102400;

  TDUDBaseFieldType BaseType() const { return BaseTypeOf(AdvancedType); }
};

class TDUDAdvFieldDefs : public TDUDMetaObjectDefs<TDUDAdvFieldDef> {
 public:
  TDUDAdvFieldDef& AddNew() { return Add(std::make_unique<TDUDAdvFieldDef>()); }
  // An unknown name raises 30349.
  void DeleteByName(std::string_view name);
};

}  // namespace dud
