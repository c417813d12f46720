// Keys of a record index, built from memory record buffers. A key is one part per index column:
// a null byte (1 for NULL) followed by the field's bytes. A column whose maximum key length L is
// below the field's memory size S keeps only the first L bytes (part size L + 3, so a truncated
// string stays terminated); other parts hold all S bytes (part size S + 1). The full key keeps every
// part whole, for deciding between keys that are equal as truncated.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/table_definitions.h"

namespace dud {

// Room for one key image: on the stack for the usual short keys, on the heap for long ones, so
// that building a key for a search does not allocate.
class TDUDKeyBuffer {
 public:
  explicit TDUDKeyBuffer(size_t size) : size_(size) {
    if (size > inline_.size()) heap_.resize(size);
  }
  TDUDKeyBuffer(const TDUDKeyBuffer&) = delete;
  TDUDKeyBuffer& operator=(const TDUDKeyBuffer&) = delete;
  uint8_t* data() { return size_ > inline_.size() ? heap_.data() : inline_.data(); }
  size_t size() const { return size_; }

 private:
  std::array<uint8_t, 256> inline_;
  std::vector<uint8_t> heap_;
  size_t size_;
};

class TDUDIndexKey {
 public:
  // How a part's values are compared: bytewise, as integers of the field's width, as Windows-1252
  // text in the locale's order, or through the engine's value comparison.
  enum class Comparison : uint8_t { Bytes, Integer, AnsiText, Value };

  struct Part {
    int fieldNo;
    TDUDBaseFieldType type;
    int32_t fieldOffset;
    int32_t fieldSize;  // S
    int32_t keySize;    // bytes of the value kept in the stored key
    int32_t offset;     // of the part in the stored key
    int32_t fullOffset; // of the part in the full key
    bool truncated;
    bool descending;
    bool caseInsensitive;
    Comparison comparison;
  };

  // Raises 20078 for an index without columns and 20043 for a column that names no field.
  TDUDIndexKey(const TDUDIndexDef& index, const TDUDFieldDefs& fields);

  uint16_t KeySize() const { return keySize_; }
  int32_t FullKeySize() const { return fullKeySize_; }
  const std::vector<Part>& Parts() const { return parts_; }
  bool HasTruncatedParts() const { return truncated_; }

  void Build(const uint8_t* record, uint8_t* key) const;
  void BuildFull(const uint8_t* record, uint8_t* key) const;

  // Compares stored keys over their first `columns` parts (all when -1). `truncatedTie` is set
  // when the first non-deciding difference may hide behind a truncated part: the stored keys are
  // then equal as far as they go, and only the full keys can decide.
  int Compare(const uint8_t* a, const uint8_t* b, int columns, bool& truncatedTie) const;
  // Compares full keys over their first `columns` parts (all when -1).
  int CompareFull(const uint8_t* a, const uint8_t* b, int columns = -1) const;
  // Whether one of the first `columns` parts (all when -1) is truncated in the stored key.
  bool TruncatesWithin(int columns) const;
  // Whether the key is one ascending column held as a 32-bit integer (INTEGER, DATE, TIME), the
  // usual primary key: searches may then compare with CompareSingleInt32 instead of Compare.
  bool IsSingleAscendingInt32() const;
  // Compare for such a key (NULL first). Nothing is ever truncated in it.
  static int CompareSingleInt32(const uint8_t* a, const uint8_t* b);

 private:
  int ComparePart(const Part& part, const uint8_t* a, const uint8_t* b, int32_t valueSize) const;

  std::vector<Part> parts_;
  uint16_t keySize_ = 0;
  int32_t fullKeySize_ = 0;
  bool truncated_ = false;
};

}  // namespace dud
