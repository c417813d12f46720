// TDUDExpression: a search condition or a value expression read from the tokens of one SQL command
// (or from a dataset's filter text), held as a tree of expression nodes that it owns, and the
// handle through which statements and cursors evaluate that tree.
//
// Conditions come from WHERE, HAVING, ON and CASE WHEN and from dataset filters; values from
// select lists, ORDER BY, INSERT values, UPDATE assignments and default values. A failed parse
// leaves the expression without a tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"
#include "engine/sql/expr/expr_node.h"
#include "engine/sql/lexer/lexer.h"
#include "engine/storage/search/search_expression.h"

namespace dud {

class TDUDAO;
class TDUDLexer;
class TDUDLocalCursor;
struct TDUDSelectListItem;

// What an expression or a statement needs of the query that runs it: the session and the database
// (component names) in which tables are opened (LASTAUTOINC too), and whether the query works on
// the in-memory database "MEMORY" instead.
struct TDUDQueryContext {
  std::string SessionName;
  std::string DatabaseName;
  bool InMemory = false;
  // Column and CAST types may be written as other SQL engines name them (INT, BIGINT, REAL,
  // DOUBLE PRECISION, NUMERIC, DECIMAL, TEXT, VARCHAR without a size); off: only the type table's names.
  bool TypeNameSynonyms = true;
  // While a view's query is read: the number of views it is nested in, and, when the view is being
  // created, where the names of the tables and views of its own database that it reads are noted.
  int ViewDepth = 0;
  std::vector<std::string>* ReadNames = nullptr;
};

class TDUDExpression : public TDUDSearchExpression {
 public:
  TDUDExpression();
  ~TDUDExpression() override;
  TDUDExpression(const TDUDExpression&) = delete;
  TDUDExpression& operator=(const TDUDExpression&) = delete;

  // String comparisons ignoring case; partial: a string constant of a comparison that ends in '*'
  // matches by prefix. Both are off for SQL statements; a dataset filter takes them from its
  // filter options. They apply to what is parsed afterwards.
  bool CaseInsensitive() const { return caseInsensitive_; }
  void SetCaseInsensitive(bool value) { caseInsensitive_ = value; }
  bool Partial() const { return partial_; }
  void SetPartial(bool value) { partial_ = value; }

  // Reads a search condition from the lexer's current token on: 30118 at the end of the command,
  // 30066 when no condition starts there. ANDs nested directly under a root AND join it. The
  // tokens after the condition are left to the caller. `query` may be null (no LASTAUTOINC and no
  // subqueries then: 30970).
  void ParseCondition(const TDUDQueryContext* query, TDUDLexer& lexer);
  // Reads a value expression (30136 at the end of the command); without one the expression stays
  // empty and the caller reports the token it finds.
  void ParseValue(const TDUDQueryContext* query, TDUDLexer& lexer);
  // A dataset filter: the whole text (UTF-8, no parameter markers) as a condition bound to the
  // cursor's table and prepared for evaluation. 30119 for a text without a command; a token left
  // over after the condition raises 30971.
  void ParseFilter(TDUDLocalCursor& cursor, const std::string& text, bool partial, bool caseInsensitive);
  // `field <op> value` bound to the cursor's table, without text: a comparison kind (= <> > < >=
  // <=), ordering NULLs as a filter comparison with that constant would.
  void BuildFieldComparison(TDUDLocalCursor& cursor, const std::string& fieldName, const TDUDVariant& value,
                            TDUDExprKind comparison);

  // A value expression that is only the reference to `table`.`column` (`table` may be empty).
  static std::unique_ptr<TDUDExpression> ColumnReference(const std::string& table, const std::string& column);

  // The root's value; a condition's NULL becomes FALSE unless `nullAllowed`. 30110 without a tree.
  TDUDVariant GetValue(bool nullAllowed = false);
  // Whether the condition holds (NULL does not). 30110 without a tree.
  bool IsTrue();
  // TDUDSearchExpression: the condition on a record image of the bound cursor's table; an empty
  // expression accepts every record.
  bool Evaluate(const uint8_t* record, RecordID id) override;
  // TDUDSearchExpression: index conditions from the comparisons and NULL tests of the condition,
  // with the temporary indexes of the session of the cursor it was last bound to.
  bool DeriveIndexConditions(const TDUDTableData& table, TDUDScanSearchConditionArray& out) override;

  // What the root node answers (see TDUDExprNode); an empty expression holds no aggregate, binds
  // nothing and can be evaluated anywhere.
  bool IsAggregate() const;
  void ResetAggregate();
  void Accumulate();
  void BindToOperators(TDUDExprRowSource* primary, TDUDExprRowSource* secondary, TDUDExprRowSource* outer);
  void BindToCursor(TDUDLocalCursor& cursor, TDUDExprRowSource* outer);
  void SetRecordBuffer(const uint8_t* record);
  // 30110 without a tree.
  TDUDAdvancedFieldType GetDataType() const;
  int32_t GetDataSize() const;
  bool CanEvaluateIn(const TDUDExprRowSource& source) const;
  bool UsesOnlyTable(std::string_view table) const;

  // No tree, or a root AND without operands.
  bool IsEmpty() const;
  // The root is a column reference; GetFieldName gives its table (possibly empty) and column name,
  // 30198 when the root is something else.
  bool IsField() const;
  void GetFieldName(std::string& table, std::string& field) const;
  // ANDs the other expression's tree into this one (it is left empty).
  void AddConjunct(TDUDExpression& other);
  // Moves each conjunct of a root AND (or the whole root) into the filter of the first operator of
  // the list in which it can be evaluated. Listing every operator after the operators it reads
  // from sends a conjunct as deep into the tree as it can go. Conjuncts no operator can take stay
  // here; an emptied root is freed.
  void PushDown(const std::vector<TDUDAO*>& operators);
  // Takes out each conjunct (the root, or an operand of a root AND) that equates a column of
  // `left` with a column of `right`, and adds its two columns as an equi-join pair (qualifier and
  // name as written, in the order written). 10404/10405 when such a column is in both sources.
  void TakeJoinPairs(const TDUDExprRowSource& left, const TDUDExprRowSource& right,
                     std::vector<TDUDSelectListItem>& leftColumns, std::vector<TDUDSelectListItem>& rightColumns);
  void ReplaceSelectListReferences(const std::vector<TDUDSelectListItem>& selectList);
  // A new, unbound expression read again from the tokens this one was parsed from, with the same
  // options, so that a statement can build its operator tree more than once. An expression that was
  // not read by ParseCondition or ParseValue gives an empty copy.
  std::unique_ptr<TDUDExpression> Copy() const;

  // The tree, for the statements that walk it; none when empty.
  TDUDExprNode* Root() const { return root_.get(); }

 private:
  void Parse(const TDUDQueryContext* query, TDUDLexer& lexer, bool condition);
  // The tree; 30110 without one.
  TDUDExprNode& CheckedRoot() const;
  // Operands of a root AND that are ANDs themselves are replaced by their operands.
  void FlattenRootAnd();
  // Moves the conjuncts out, leaving the expression empty.
  TDUDExprNodes TakeConjuncts();
  // The conjuncts as the new root: none, the only one, or their AND.
  void KeepConjuncts(TDUDExprNodes conjuncts);

  TDUDExprNodePtr root_;
  bool condition_ = false;
  // What Copy reads again: the tokens the tree was parsed from and the query it was parsed for.
  std::vector<TToken> tokens_;
  const TDUDQueryContext* query_ = nullptr;
  // The session of the cursor the tree was last bound to; none before binding.
  int32_t searchSessionID_ = kInvalidSessionID;
  bool caseInsensitive_ = false;
  bool partial_ = false;
};

}  // namespace dud
