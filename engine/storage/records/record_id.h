// A record's address: a signed 32-bit page number and an unsigned 16-bit record number in the page,
// 6 bytes little-endian in files. In-memory and temporary tables keep the slot in the page number
// and 0 in the record number. {-1, -1} means none.
#pragma once

#include <compare>
#include <cstdint>

namespace dud {

struct RecordID {
  int32_t PageNo = -1;
  uint16_t RecordNo = 0xFFFF;

  bool IsNone() const { return PageNo == -1 && RecordNo == 0xFFFF; }
  // Page number, then record number: the physical order of disk records.
  friend auto operator<=>(const RecordID&, const RecordID&) = default;
};

constexpr RecordID kNoRecordID{};
constexpr int kRecordIDSize = 6;

}  // namespace dud
