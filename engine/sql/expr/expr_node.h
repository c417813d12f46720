// The nodes of an expression tree. Each node evaluates itself against the current row of what it is
// bound to (relational operators through TDUDExprRowSource, or the record buffer of one table
// cursor for a dataset filter), keeps its result in its own value until the next evaluation,
// declares its type and size before any row is read, and accumulates aggregates per group.
//
// Operator kinds are one byte; the values are fixed (the parser and the messages use them).
// Constants, column references, CAST and CASE have no kind of their own (ekNone).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/field_types.h"
#include "engine/core/variant.h"
#include "engine/sql/expr/expr_row_source.h"

namespace dud {

class TDUDLocalCursor;
class TDUDScanSearchConditionArray;
struct TDUDIndexUseContext;
struct TDUDSelectListItem;

enum TDUDExprKind : uint8_t {
  ekNone = 0,
  // comparisons
  ekEqual = 1,
  ekNotEqual = 2,
  ekGreater = 3,
  ekLess = 4,
  ekGreaterOrEqual = 5,
  ekLessOrEqual = 6,
  // boolean
  ekNot = 7,
  ekAnd = 8,
  ekOr = 9,
  ekIn = 10,
  ekNotIn = 11,
  ekExists = 12,
  ekBetween = 13,
  ekNotBetween = 14,
  ekLike = 15,
  ekNotLike = 16,
  ekIsNull = 17,
  ekIsNotNull = 18,
  // arithmetic
  ekAdd = 21,
  ekNegate = 22,
  ekMultiply = 23,
  ekDivide = 24,
  // string functions
  ekConcat = 25,
  ekUpper = 26,
  ekLower = 27,
  ekTrim = 28,
  ekLTrim = 29,
  ekRTrim = 30,
  ekLength = 31,
  ekPos = 32,
  ekSubstring = 33,
  // aggregates
  ekSum = 34,
  ekAvg = 35,
  ekMin = 36,
  ekMax = 37,
  ekCount = 38,
  ekCountAll = 39,
  // date functions
  ekNow = 40,
  ekCurrentDate = 41,
  ekCurrentTime = 42,
  ekToDate = 43,
  ekToString = 44,
  ekExtract = 45,
  // system and BLOB
  ekLastAutoinc = 47,
  ekMimeToBin = 48,
  ekRowNum = 49,
  // mathematical functions (DUD is the magnitude)
  ekDud = 50,
  ekAcos = 51,
  ekAsin = 52,
  ekAtan = 53,
  ekCeil = 54,
  ekCos = 55,
  ekExp = 56,
  ekFloor = 57,
  ekLog = 58,
  ekPower = 59,
  ekRand = 60,
  ekRound = 61,
  ekSign = 62,
  ekSin = 63,
  ekSqr = 64,
  ekSqrt = 65,
};

// The text of a kind in messages ("=", "AND", "SUM" ...); "unknown" for a value without one.
std::string ExprKindName(TDUDExprKind kind);

class TDUDExprNode;
using TDUDExprNodePtr = std::unique_ptr<TDUDExprNode>;
using TDUDExprNodes = std::vector<TDUDExprNodePtr>;

// Builds an operand list from owned nodes (a braced list cannot move unique pointers).
template <class... Nodes>
TDUDExprNodes MakeOperands(Nodes&&... nodes) {
  TDUDExprNodes operands;
  operands.reserve(sizeof...(Nodes));
  (operands.push_back(std::forward<Nodes>(nodes)), ...);
  return operands;
}

class TDUDExprNode {
 public:
  TDUDExprNode(TDUDExprKind kind, TDUDExprNodes operands);
  virtual ~TDUDExprNode() = default;
  TDUDExprNode(const TDUDExprNode&) = delete;
  TDUDExprNode& operator=(const TDUDExprNode&) = delete;

  TDUDExprKind Kind() const { return kind_; }
  int OperandCount() const { return static_cast<int>(operands_.size()); }
  TDUDExprNode& Operand(int i) const { return *operands_.at(static_cast<size_t>(i)); }
  TDUDExprNodes& Operands() { return operands_; }
  // The value of the last evaluation.
  const TDUDVariant& Result() const { return result_; }

  // String comparisons ignoring case, and partial (prefix) string comparisons; the owning
  // expression sets them on the whole tree.
  bool CaseInsensitive() const { return caseInsensitive_; }
  bool Partial() const { return partial_; }
  void SetOptions(bool caseInsensitive, bool partial);

  // Once after the tree is built and bound.
  virtual void Prepare();
  // Evaluates the node against the current row; the reference stays valid until the next
  // evaluation of this node.
  virtual const TDUDVariant& GetValue() = 0;

  virtual bool IsAggregate() const;
  // A new group starts / the current row joins the group, for every aggregate in the tree.
  virtual void ResetAggregate();
  virtual void Accumulate();

  // Resolves column references: in `primary`, else in `secondary`; a reference marked as outer in
  // `outer` (the enclosing query's current row). Any source may be absent.
  virtual void BindToOperators(TDUDExprRowSource* primary, TDUDExprRowSource* secondary,
                               TDUDExprRowSource* outer);
  // Resolves column references against the fields of the cursor's table (a dataset filter); outer
  // references that the table lacks are resolved in `outer`.
  virtual void BindToCursor(TDUDLocalCursor& cursor, TDUDExprRowSource* outer);
  // The record image that references bound to a cursor read from; it must stay valid while the
  // tree is evaluated.
  virtual void SetRecordBuffer(const uint8_t* record);

  // The declared type of the result: the arithmetic common type of the operands (30283 when they
  // have none).
  virtual TDUDAdvancedFieldType GetDataType() const;
  // Characters of a string result: the operands' sizes added for + and concatenation; 0 otherwise.
  virtual int32_t GetDataSize() const;
  virtual int32_t GetPrecision() const { return 0; }

  // Whether every column reference can be read inside the source (aggregates only in a grouping
  // source).
  virtual bool CanEvaluateIn(const TDUDExprRowSource& source) const;
  // Index use while the records of one table are searched (expr_index_use.h). Whether this node,
  // as a condition of the search, can bound the column at `position` of the context's index; it
  // may evaluate constants and outer references, so it is asked anew for every search.
  virtual bool CanUseIndexColumn(int position, TDUDIndexUseContext& context);
  // For a node usable at the index's first column: appends the conditions on the index it gives.
  // Returns whether they express the node exactly (a record meets them exactly when the node is
  // true), rather than only admitting every record for which it is true.
  virtual bool AddScanConditions(TDUDScanSearchConditionArray& conditions, TDUDIndexUseContext& context);
  // For an equality usable at `position`: writes its value for that column into the key (a record
  // image of the table). Returns whether the key column expresses the node exactly.
  virtual bool AddScanConditionValue(uint8_t* key, int position, TDUDIndexUseContext& context);

  // Whether this is an equi-join between the two inputs (= between two columns, one in each).
  virtual bool IsJoinCondition(const TDUDExprRowSource& left, const TDUDExprRowSource& right) const;
  // Whether every column reference names the table (or alias).
  virtual bool UsesOnlyTable(std::string_view table) const;
  // Unqualified column references that name the alias of a plain column item of the select list
  // are redirected to that item's column.
  virtual void ReplaceSelectListReferences(const std::vector<TDUDSelectListItem>& selectList);

 protected:
  // Evaluates operand i.
  const TDUDVariant& ValueOf(int i) const { return Operand(i).GetValue(); }
  // The operand's declared type as a base type.
  TDUDBaseFieldType OperandBaseType(int i) const;
  // The arithmetic common type of the listed operands, as a declared type; 30283 when they have none.
  TDUDAdvancedFieldType CommonOperandType(const std::vector<int>& operands) const;
  // The declared type of a base type; 30283 for none.
  static TDUDAdvancedFieldType DeclaredTypeOf(TDUDBaseFieldType type);
  // The result becomes a LOGICAL value, or NULL of a type.
  void SetLogicalResult(bool value);
  void SetNullResult(TDUDBaseFieldType type) { result_ = TDUDVariant(type); }

  TDUDVariant result_;

 private:
  TDUDExprKind kind_;
  TDUDExprNodes operands_;
  bool caseInsensitive_ = false;
  bool partial_ = false;
};

}  // namespace dud
