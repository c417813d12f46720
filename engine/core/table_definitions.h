// Engine table definitions: fields, indexes and constraints, and the lists that own them. The
// storage keeps them with every table object and computes record layouts from the field list.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/errors.h"
#include "engine/core/field_types.h"
#include "engine/core/text.h"
#include "engine/core/variant.h"

namespace dud {

constexpr size_t kMaxObjectNameLength = 255;

// Base of every definition: a name and the object id the database assigns (-1 until then).
class TDUDMetaObjectDef {
 public:
  virtual ~TDUDMetaObjectDef() = default;
  std::string Name;
  int32_t ObjectID = -1;
};

class TDUDFieldDef : public TDUDMetaObjectDef {
 public:
  TDUDFieldDef() = default;
  TDUDFieldDef(std::string name, TDUDAdvancedFieldType type, int32_t size = 0);

  // Sets the declared type and size and derives the base type and both data sizes (the default
  // value becomes NULL of the new base type). A declared type without a base type raises 30007.
  void SetType(TDUDAdvancedFieldType type, int32_t size);
  TDUDAdvancedFieldType AdvancedType() const { return advancedType_; }
  TDUDBaseFieldType BaseType() const { return baseType_; }
  int32_t Size() const { return size_; }
  int32_t MemoryDataSize() const { return memoryDataSize_; }
  int32_t DiskDataSize() const { return diskDataSize_; }

  // Computed for the whole list (TDUDFieldDefs::ComputeLayout).
  int32_t MemoryOffset = 0;
  int32_t DiskOffset = 0;
  int32_t PhysicalFieldIndex = 0;

  // Written into every new record when not NULL; typed with the field's base type.
  TDUDVariant DefaultValue;

  uint8_t BlobCompressionAlgorithm = 0;
  uint8_t BlobCompressionMode = 0;
  int32_t BlobBlockSize = 102400;

  int64_t AutoincIncrement = 1;
  int64_t AutoincInitialValue = 0;
  int64_t AutoincMinValue = 0;
  int64_t AutoincMaxValue = std::numeric_limits<int64_t>::max();
  bool AutoincCycled = false;

 private:
  TDUDAdvancedFieldType advancedType_ = aftUnknown;
  TDUDBaseFieldType baseType_ = bftUnknown;
  int32_t size_ = 0;
  int32_t memoryDataSize_ = 0;
  int32_t diskDataSize_ = 0;
};

struct TDUDIndexColumn {
  std::string FieldName;
  bool Descending = false;
  bool CaseInsensitive = false;
  int32_t MaxIndexedSize = 20;
};

class TDUDIndexDef : public TDUDMetaObjectDef {
 public:
  uint8_t Kind = 0;
  std::vector<TDUDIndexColumn> Columns;
  bool Unique = false;
  bool Primary = false;
  int32_t RootPageNo = -1;
  bool Temporary = false;
  // Working values, never saved: the owning session of a temporary index and the record manager's
  // change counter at which the index was last brought up to date.
  int32_t OwnerSessionID = -1;
  int64_t ChangeCounter = 0;
};

enum TDUDConstraintKind : uint8_t {
  ckPrimaryKey = 0,
  ckUnique = 2,
  ckNotNull = 3,
  ckCheck = 4,
};

// A constraint carries three (name, id) pairs; the third names what the constraint is about: the
// index of a primary key or unique constraint, the field of a not-null or check constraint.
class TDUDConstraintDef : public TDUDMetaObjectDef {
 public:
  explicit TDUDConstraintDef(uint8_t kind) : Kind(kind) {}
  uint8_t Kind;
  std::array<std::string, 3> ObjectNames;
  std::array<int32_t, 3> ObjectIDs{-1, -1, -1};

  const std::string& TargetName() const { return ObjectNames[2]; }
  int32_t TargetID() const { return ObjectIDs[2]; }
  void SetTarget(std::string name, int32_t id) {
    ObjectNames[2] = std::move(name);
    ObjectIDs[2] = id;
  }
  virtual std::unique_ptr<TDUDConstraintDef> Clone() const = 0;
};

struct TDUDConstraintColumn {
  std::string Name;
  int32_t ID = -1;
};

class TDUDConstraintDefUnique : public TDUDConstraintDef {
 public:
  TDUDConstraintDefUnique() : TDUDConstraintDef(ckUnique) {}
  std::vector<TDUDConstraintColumn> Columns;
  std::unique_ptr<TDUDConstraintDef> Clone() const override {
    return std::make_unique<TDUDConstraintDefUnique>(*this);
  }

 protected:
  explicit TDUDConstraintDefUnique(uint8_t kind) : TDUDConstraintDef(kind) {}
};

class TDUDConstraintDefPrimary : public TDUDConstraintDefUnique {
 public:
  TDUDConstraintDefPrimary() : TDUDConstraintDefUnique(ckPrimaryKey) {}
  std::unique_ptr<TDUDConstraintDef> Clone() const override {
    return std::make_unique<TDUDConstraintDefPrimary>(*this);
  }
};

class TDUDConstraintDefNotNull : public TDUDConstraintDef {
 public:
  TDUDConstraintDefNotNull() : TDUDConstraintDef(ckNotNull) {}
  std::unique_ptr<TDUDConstraintDef> Clone() const override {
    return std::make_unique<TDUDConstraintDefNotNull>(*this);
  }
};

// Copies one definition; constraints copy through their own class.
template <class T>
std::unique_ptr<T> CopyDefinition(const T& item) {
  if constexpr (std::is_same_v<T, TDUDConstraintDef>)
    return item.Clone();
  else
    return std::make_unique<T>(item);
}

class TDUDConstraintDefCheck : public TDUDConstraintDef {
 public:
  TDUDConstraintDefCheck() : TDUDConstraintDef(ckCheck) {}
  // NULL: no bound on that side.
  TDUDVariant MinValue;
  TDUDVariant MaxValue;
  std::unique_ptr<TDUDConstraintDef> Clone() const override {
    return std::make_unique<TDUDConstraintDefCheck>(*this);
  }
};

// A list that owns its definitions. Names are matched ignoring case.
template <class T>
class TDUDMetaObjectDefs {
 public:
  TDUDMetaObjectDefs() = default;
  TDUDMetaObjectDefs(const TDUDMetaObjectDefs& other) { Assign(other); }
  TDUDMetaObjectDefs& operator=(const TDUDMetaObjectDefs& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  TDUDMetaObjectDefs(TDUDMetaObjectDefs&&) noexcept = default;
  TDUDMetaObjectDefs& operator=(TDUDMetaObjectDefs&&) noexcept = default;
  virtual ~TDUDMetaObjectDefs() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  T& Item(int i) { return *items_.at(static_cast<size_t>(i)); }
  const T& Item(int i) const { return *items_.at(static_cast<size_t>(i)); }
  T& Add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return *items_.back();
  }
  void Insert(int i, std::unique_ptr<T> item) { items_.insert(items_.begin() + i, std::move(item)); }
  void Delete(int i) { items_.erase(items_.begin() + i); }
  void Clear() { items_.clear(); }
  int IndexOfName(std::string_view name) const;
  T* FindByName(std::string_view name) const;
  int IndexOfObjectID(int32_t id) const;
  T* FindByObjectID(int32_t id) const;
  // Replaces the items with copies of the other list's; a name given twice raises 10424 (items
  // without a name, such as constraints still to be named, are not compared).
  void Assign(const TDUDMetaObjectDefs& other);

 private:
  std::vector<std::unique_ptr<T>> items_;
};

class TDUDFieldDefs : public TDUDMetaObjectDefs<TDUDFieldDef> {
 public:
  // Lays out the null bitmap and every field's memory and disk offset, in list order.
  void ComputeLayout();
  int32_t NullBitmapSize() const { return nullBitmapSize_; }
  int32_t MemoryRecordSize() const { return memoryRecordSize_; }
  int32_t DiskRecordSize() const { return diskRecordSize_; }

 private:
  int32_t nullBitmapSize_ = 0;
  int32_t memoryRecordSize_ = 0;
  int32_t diskRecordSize_ = 0;
};

using TDUDIndexDefs = TDUDMetaObjectDefs<TDUDIndexDef>;
using TDUDConstraintDefs = TDUDMetaObjectDefs<TDUDConstraintDef>;

template <class T>
int TDUDMetaObjectDefs<T>::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (AsciiEqualIgnoringCase(items_[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

template <class T>
T* TDUDMetaObjectDefs<T>::FindByName(std::string_view name) const {
  int i = IndexOfName(name);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

template <class T>
int TDUDMetaObjectDefs<T>::IndexOfObjectID(int32_t id) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->ObjectID == id) return static_cast<int>(i);
  return -1;
}

template <class T>
T* TDUDMetaObjectDefs<T>::FindByObjectID(int32_t id) const {
  int i = IndexOfObjectID(id);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

template <class T>
void TDUDMetaObjectDefs<T>::Assign(const TDUDMetaObjectDefs& other) {
  std::vector<std::unique_ptr<T>> copies;
  for (const auto& item : other.items_) {
    for (const auto& earlier : copies)
      if (!item->Name.empty() && AsciiEqualIgnoringCase(earlier->Name, item->Name)) RaiseError(10424, item->Name);
    copies.push_back(CopyDefinition(*item));
  }
  items_ = std::move(copies);
}

}  // namespace dud
