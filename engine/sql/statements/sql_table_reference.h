// TDUDTableReference: one entry of a FROM list: a stored table, a join of two references, or a
// derived table (a query in parentheses).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/sql/expr/expression.h"
#include "engine/sql/ops/ao_fields.h"
#include "engine/sql/ops/ao_join.h"

namespace dud {

class TDUDSQLUnion;

enum TDUDTableReferenceKind : uint8_t { trkTable = 0, trkJoin = 1, trkDerived = 2 };

struct TDUDTableReference {
  TDUDTableReference();
  ~TDUDTableReference();
  TDUDTableReference(const TDUDTableReference&) = delete;
  TDUDTableReference& operator=(const TDUDTableReference&) = delete;

  // The name column references qualify the reference's columns with: the alias, else the table.
  const std::string& ReferenceName() const { return Alias.empty() ? TableName : Alias; }

  TDUDTableReferenceKind Kind = trkTable;
  // trkTable: where the table lives. An empty database name means the query's; InMemory reads the
  // in-memory database "MEMORY".
  std::string DatabaseName;
  std::string TableName;
  std::string Alias;
  std::string Password;
  bool InMemory = false;
  // trkJoin: NATURAL pairs the same-named columns of both sides; USING the listed ones.
  bool Natural = false;
  TDUDJoinType JoinType = jtCross;
  std::unique_ptr<TDUDTableReference> Left;
  std::unique_ptr<TDUDTableReference> Right;
  TDUDFields Using;
  std::unique_ptr<TDUDExpression> On;
  // trkDerived: the query in parentheses.
  std::unique_ptr<TDUDSQLUnion> Derived;
};

}  // namespace dud
