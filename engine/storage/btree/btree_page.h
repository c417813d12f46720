// The layout of a B-tree page: an 18-byte index header at the start of the page's data area,
// then packed entries of K key bytes and a value (a leaf's value, or an internal node's 4-byte
// child page number).
//
//   0  root flag            1  leaf flag          2  previous page (-1)   6  next page (-1)
//  10  fresh-root flag     11  0                 12  key size K          14  entry count
//  16  length X of an extra area after the header (0)
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/storage/pages/page.h"

namespace dud {

class TDUDIndexPageView {
 public:
  static constexpr int32_t kHeaderSize = 18;

  TDUDIndexPageView(TDUDPage& page, int32_t leafValueSize)
      : data_(page.Data()), dataSize_(page.DataSize()), leafValueSize_(leafValueSize) {}

  bool IsRoot() const { return data_[0] != 0; }
  void SetRoot(bool root) { data_[0] = root ? 1 : 0; }
  bool IsLeaf() const { return data_[1] != 0; }
  void SetLeaf(bool leaf) { data_[1] = leaf ? 1 : 0; }
  int32_t Prev() const { return LoadLE<int32_t>(data_ + 2); }
  void SetPrev(int32_t pageNo) { StoreLE(data_ + 2, pageNo); }
  int32_t Next() const { return LoadLE<int32_t>(data_ + 6); }
  void SetNext(int32_t pageNo) { StoreLE(data_ + 6, pageNo); }
  uint16_t KeySize() const { return LoadLE<uint16_t>(data_ + 12); }
  int32_t Count() const { return LoadLE<uint16_t>(data_ + 14); }
  void SetCount(int32_t count) { StoreLE(data_ + 14, static_cast<uint16_t>(count)); }
  int32_t ExtraSize() const { return LoadLE<uint16_t>(data_ + 16); }

  // Makes the page an empty node; `freshRoot` marks a root made for a new tree.
  void Init(bool root, bool leaf, uint16_t keySize, bool freshRoot = false) {
    std::memset(data_, 0, kHeaderSize);
    SetRoot(root);
    SetLeaf(leaf);
    SetPrev(-1);
    SetNext(-1);
    data_[10] = freshRoot ? 1 : 0;
    StoreLE(data_ + 12, keySize);
  }

  uint8_t* DataArea() { return data_; }
  int32_t DataSize() const { return dataSize_; }
  int32_t ValueSize() const { return IsLeaf() ? leafValueSize_ : 4; }
  int32_t EntrySize() const { return KeySize() + ValueSize(); }
  // Entries that fit on a page of this kind.
  int32_t Capacity() const { return (dataSize_ - kHeaderSize - ExtraSize()) / EntrySize(); }
  bool HasRoom() const { return Count() + 1 <= Capacity(); }
  bool Underfull() const { return Count() * EntrySize() < (dataSize_ - ExtraSize() - kHeaderSize) / 2; }
  bool FitsWith(const TDUDIndexPageView& other) const {
    return (Count() + other.Count()) * EntrySize() + kHeaderSize + ExtraSize() < dataSize_;
  }

  uint8_t* Entry(int32_t i) { return data_ + kHeaderSize + ExtraSize() + i * EntrySize(); }
  const uint8_t* Entry(int32_t i) const { return data_ + kHeaderSize + ExtraSize() + i * EntrySize(); }
  uint8_t* Value(int32_t i) { return Entry(i) + KeySize(); }
  const uint8_t* Value(int32_t i) const { return Entry(i) + KeySize(); }
  int32_t Child(int32_t i) const { return LoadLE<int32_t>(Value(i)); }
  void SetChild(int32_t i, int32_t pageNo) { StoreLE(Value(i), pageNo); }

  // Opens a gap at i and copies the entry's key and value into it; the caller made sure there is room.
  void InsertEntry(int32_t i, const uint8_t* key, const uint8_t* value) {
    std::memmove(Entry(i + 1), Entry(i), static_cast<size_t>((Count() - i) * EntrySize()));
    std::memcpy(Entry(i), key, KeySize());
    std::memcpy(Value(i), value, static_cast<size_t>(ValueSize()));
    SetCount(Count() + 1);
  }
  void RemoveEntry(int32_t i) {
    std::memmove(Entry(i), Entry(i + 1), static_cast<size_t>((Count() - i - 1) * EntrySize()));
    SetCount(Count() - 1);
  }

 private:
  uint8_t* data_;
  int32_t dataSize_;
  int32_t leafValueSize_;
};

}  // namespace dud
