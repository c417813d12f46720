// Column and index definitions as the DDL statements read them from SQL text. A column definition
// keeps only what the text gave: an attribute left out stays unset, so that ALTER TABLE ... MODIFY
// changes exactly the attributes it names and CREATE TABLE leaves the rest at their defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/dataset/adv_field_defs.h"
#include "engine/dataset/adv_index_defs.h"

namespace dud {

class TSQLFieldDef {
 public:
  std::string Name;
  // Written with IF NOT EXISTS: an ADD skips the column when the table has it already.
  bool IfNotExists = false;
  TDUDAdvancedFieldType FieldType = aftUnknown;
  std::optional<int32_t> Size;
  // NOT NULL gives true, NULL false.
  std::optional<bool> Required;
  std::optional<int64_t> AutoincIncrement;
  std::optional<int64_t> AutoincInitialValue;
  std::optional<int64_t> AutoincMinValue;
  std::optional<int64_t> AutoincMaxValue;
  std::optional<bool> AutoincCycled;
  std::optional<int32_t> BlobBlockSize;
  // 0 NONE, 1 ZLIB, 2 BZIP, 3 PPM.
  std::optional<uint8_t> BlobCompressionAlgorithm;
  std::optional<uint8_t> BlobCompressionMode;
  // A NULL value once given means "no default" / "no limit".
  std::optional<TDUDVariant> DefaultValue;
  std::optional<TDUDVariant> MinValue;
  std::optional<TDUDVariant> MaxValue;

  // Writes the name, the type and every given attribute into the field definition.
  void ApplyTo(TDUDAdvFieldDef& field) const;
};

using TSQLFieldDefs = std::vector<std::unique_ptr<TSQLFieldDef>>;

struct TSQLIndexColumn {
  std::string Name;
  bool Descending = false;
  bool CaseInsensitive = false;
};

// A primary key, a unique index or a plain index of a table definition, or the index of CREATE INDEX.
struct TSQLIndexDef {
  std::string Name;
  bool Unique = false;
  bool Primary = false;
  std::vector<TSQLIndexColumn> Columns;

  // The name of a constraint written without one: "C_PK", "C_Unique" or "i" by kind, then "$" and
  // each column's name (C_PK$Id, i$groep$subgroep).
  std::string GeneratedName() const;
  // Fills the index definition: the name (generated when none was written), the columns joined
  // with `separator`, the descending and case-insensitive columns, and the options (a primary key
  // is unique too).
  void ApplyTo(TDUDAdvIndexDef& index, char separator) const;
};

using TSQLIndexDefs = std::vector<TSQLIndexDef>;

}  // namespace dud
