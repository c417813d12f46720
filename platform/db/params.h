// Parameters of SQL text (":name"), with their values, and the parser that finds them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/field_type.h"
#include "platform/db/variant.h"

namespace db {

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam {
 public:
  explicit TParam(std::string name, TParamType paramType = ptInput) : name_(std::move(name)), paramType_(paramType) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType dataType) { dataType_ = dataType; }
  TParamType ParamType() const { return paramType_; }
  void SetParamType(TParamType paramType) { paramType_ = paramType; }
  // Set by every assignment of a value.
  bool Bound() const { return bound_; }
  void SetBound(bool bound) { bound_ = bound; }

  const Variant& Value() const { return value_; }
  // Takes the value's type when the parameter has none yet.
  void SetValue(const Variant& value);
  bool IsNull() const { return VarIsNull(value_); }
  void Clear();

  // Typed assignment sets the data type too.
  void SetAsInteger(int32_t value) { Assign(value, ftInteger); }
  void SetAsSmallInt(int16_t value) { Assign(value, ftSmallint); }
  void SetAsLargeInt(int64_t value) { Assign(value, ftLargeint); }
  void SetAsFloat(double value) { Assign(value, ftFloat); }
  void SetAsCurrency(double value) { Assign(Currency{value}, ftCurrency); }
  void SetAsString(std::string value) { Assign(std::move(value), ftString); }
  void SetAsBoolean(bool value) { Assign(value, ftBoolean); }
  void SetAsDate(double value) { Assign(DateTime{value}, ftDate); }
  void SetAsTime(double value) { Assign(DateTime{value}, ftTime); }
  void SetAsDateTime(double value) { Assign(DateTime{value}, ftDateTime); }
  void SetAsBlob(Bytes value) { Assign(std::move(value), ftBlob); }

  // Reading converts; a null reads as 0, false or "".
  int32_t AsInteger() const;
  int64_t AsLargeInt() const;
  double AsFloat() const;
  std::string AsString() const;
  bool AsBoolean() const;
  double AsDateTime() const;

 private:
  void Assign(Variant value, TFieldType dataType);

  std::string name_;
  TFieldType dataType_ = ftUnknown;
  TParamType paramType_;
  Variant value_ = Empty{};
  bool bound_ = false;
};

class TParams {
 public:
  TParam& Add(std::string name, TParamType paramType = ptInput);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  TParam& Items(int index);
  const TParam& Items(int index) const;
  // The first parameter of that name (ignoring case); ParamByName fails with
  // "Parameter '<name>' not found".
  TParam* FindParam(std::string_view name) const;
  TParam& ParamByName(std::string_view name) const;
  // Gives each parameter of `source` to the first parameter here of the same name; names without
  // a namesake are ignored.
  void AssignValues(const TParams& source);

  // Finds the parameters of SQL text and returns the text with each one replaced by '?'.
  // A ':' outside quoted text starts a parameter whose name runs to the next blank, comma,
  // semicolon, closing parenthesis, CR or LF, or to the end; a name in quotes (":\"a b\"") may
  // hold those and is stored without its quotes; "::" stands for one colon; a ':' with no name
  // after it is kept as it is. Quoted text runs from a quote character (' " `) to the next one of
  // the same kind. Every occurrence adds one parameter, in text order, when `createParams`.
  std::string ParseSQL(std::string_view sql, bool createParams);

 private:
  std::vector<std::unique_ptr<TParam>> items_;
};

}  // namespace db
