// A table's field definitions with their record layout, and one auto-increment last value per field.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/table_definitions.h"
#include "engine/storage/tables/session_data.h"

namespace dud {

class TDUDBaseFieldManager {
 public:
  // Copies the definitions (a name given twice raises 10424), lays out the records and resets
  // every auto-increment value to the field's initial value.
  explicit TDUDBaseFieldManager(const TDUDFieldDefs& fields);

  const TDUDFieldDefs& Fields() const { return fields_; }
  TDUDFieldDefs& Fields() { return fields_; }

  void ResetAutoincValues();
  // Writes every non-NULL default value into the new record and clears the field's null bit.
  void ApplyDefaults(uint8_t* record) const;
  // Generates, for every NULL auto-increment field, its next value (recorded as the session's last
  // value); an explicit value above the field's last value becomes the last value.
  void AssignAutoincValues(TDUDSessionData& session, uint8_t* record);
  int64_t GetNextAutoinc(int fieldNo);
  // The last value the session generated or stored for the field; none raises 30012.
  int64_t GetLastAutoinc(const TDUDSessionData& session, int fieldNo) const;
  bool HasBlobFields() const;

  // The last value of every field (stored with a disk table's counters).
  const std::vector<int64_t>& AutoincLastValues() const { return lastValues_; }
  // Takes stored last values; a list that does not fit the fields is ignored.
  void SetAutoincLastValues(std::vector<int64_t> values) {
    if (values.size() == lastValues_.size()) lastValues_ = std::move(values);
  }

 private:
  TDUDFieldDefs fields_;
  std::vector<int64_t> lastValues_;
};

}  // namespace dud
