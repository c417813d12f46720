// The framework's definitions of a dataset's fields and indexes, as its record source reports them
// (or as a caller declares them before creating a table).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/field_type.h"

namespace db {

class TFieldDef {
 public:
  TFieldDef(std::string name, TFieldType dataType, int size, bool required, int fieldNo)
      : name_(std::move(name)), dataType_(dataType), size_(size), required_(required), fieldNo_(fieldNo) {}

  const std::string& Name() const { return name_; }
  TFieldType DataType() const { return dataType_; }
  // Characters for strings, bytes for byte fields, 0 where the type fixes the size.
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }
  bool Required() const { return required_; }
  // 1-based position among the definitions.
  int FieldNo() const { return fieldNo_; }
  int Precision() const { return precision_; }
  void SetPrecision(int precision) { precision_ = precision; }

 private:
  std::string name_;
  TFieldType dataType_;
  int size_;
  bool required_;
  int fieldNo_;
  int precision_ = 0;
};

class TFieldDefs {
 public:
  TFieldDef& Add(std::string name, TFieldType dataType, int size = 0, bool required = false);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  TFieldDef& Items(int index) { return *items_.at(index); }
  const TFieldDef& Items(int index) const { return *items_.at(index); }
  // Names are compared ignoring case; -1 / nullptr when there is none.
  int IndexOf(std::string_view name) const;
  const TFieldDef* Find(std::string_view name) const;
  // Up to date with the record source (sources clear this when their structure may have changed).
  bool Updated() const { return updated_; }
  void SetUpdated(bool updated) { updated_ = updated; }

 private:
  std::vector<std::unique_ptr<TFieldDef>> items_;
  bool updated_ = false;
};

struct TIndexOptions {
  bool primary = false;          // ixPrimary
  bool unique = false;           // ixUnique
  bool descending = false;       // ixDescending
  bool caseInsensitive = false;  // ixCaseInsensitive
  bool expression = false;       // ixExpression
};

class TIndexDef {
 public:
  TIndexDef(std::string name, std::string fields, TIndexOptions options)
      : name_(std::move(name)), fields_(std::move(fields)), options_(options) {}

  const std::string& Name() const { return name_; }
  // Field names separated by ';'.
  const std::string& Fields() const { return fields_; }
  TIndexOptions Options() const { return options_; }
  const std::string& DescFields() const { return descFields_; }
  void SetDescFields(std::string fields) { descFields_ = std::move(fields); }
  const std::string& CaseInsFields() const { return caseInsFields_; }
  void SetCaseInsFields(std::string fields) { caseInsFields_ = std::move(fields); }

 private:
  std::string name_;
  std::string fields_;
  TIndexOptions options_;
  std::string descFields_;
  std::string caseInsFields_;
};

class TIndexDefs {
 public:
  TIndexDef& Add(std::string name, std::string fields, TIndexOptions options = {});
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  const TIndexDef& Items(int index) const { return *items_.at(index); }
  const TIndexDef* Find(std::string_view name) const;
  // The index that orders by the given field list: first one whose fields equal the list, else the
  // first whose fields begin with it (whole names only: "Order" does not select "Ordernr;X").
  // Descending and expression indexes never qualify. Names are compared ignoring case.
  const TIndexDef* FindIndexForFields(std::string_view fields) const;
  bool Updated() const { return updated_; }
  void SetUpdated(bool updated) { updated_ = updated; }

 private:
  std::vector<std::unique_ptr<TIndexDef>> items_;
  bool updated_ = false;
};

}  // namespace db
