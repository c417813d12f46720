// Parameter values handed from a query to the SQL processor. The lexer resolves each parameter
// marker of a statement against such a list and keeps a copy of the value it finds.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"

namespace dud {

// A named value. A parameter whose data type is still bftUnknown exists but cannot be used in SQL.
class TDUDSQLParam : public TDUDVariant {
 public:
  TDUDSQLParam() = default;

  // UTF-8.
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  std::string name_;
};

// An owning list of parameters. A parameter keeps its address while it is in the list, so the
// reference AddParam returns stays valid until Clear.
class TDUDSQLParams {
 public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // `index` counts from 0 and must be below Count() (std::out_of_range otherwise).
  TDUDSQLParam& Items(int32_t index) { return *items_.at(static_cast<size_t>(index)); }
  const TDUDSQLParam& Items(int32_t index) const { return *items_.at(static_cast<size_t>(index)); }

  // Appends a parameter of type bftUnknown, NULL, with an empty name.
  TDUDSQLParam& AddParam();
  void Clear() { items_.clear(); }

  // The first parameter whose name equals `name` when both are upper-cased with the engine locale;
  // nullptr when there is none.
  TDUDSQLParam* FindParam(std::string_view name);
  const TDUDSQLParam* FindParam(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<TDUDSQLParam>> items_;
};

}  // namespace dud
