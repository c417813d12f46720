// What a database repair did: where the original file was kept, and what each table lost on the
// way into the new file.
#pragma once

#include <string>
#include <vector>

namespace dud {

struct TDUDRepairTableReport {
  std::string TableName;
  // Records that could not be copied and are not in the repaired file.
  int RecordsDropped = 0;
  // Field values that could not be read or stored and are empty in the repaired file.
  int FieldsEmptied = 0;
};

struct TDUDRepairReport {
  // One entry per table copied, in the order copied.
  std::vector<TDUDRepairTableReport> Tables;
  // The name the original file keeps beside the repaired one; empty when the file was not
  // replaced.
  std::string BackupFileName;

  bool LostAnything() const {
    for (const TDUDRepairTableReport& table : Tables)
      if (table.RecordsDropped > 0 || table.FieldsEmptied > 0) return true;
    return false;
  }
};

}  // namespace dud
