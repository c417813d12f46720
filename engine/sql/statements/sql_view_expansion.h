// TDUDExpandedView: a view read in a FROM list. Its stored query is lexed and parsed anew and built
// like a derived table; when the view names its columns, a projection gives the query's columns
// those names. The lexer and statement live as long as this object, which the reading SELECT keeps
// for as long as it keeps its derived tables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/lexer/lexer.h"
#include "engine/sql/statements/sql_cursor_command.h"
#include "engine/storage/tables/view_list.h"

namespace dud {

class TDUDSQLUnion;

class TDUDExpandedView {
 public:
  // Views read views at most this deep; a stored definition that reads itself (a damaged file)
  // ends there with 31024 instead of recursing without end.
  static constexpr int kMaxDepth = 16;

  // `context` is the view's database and session; ViewDepth counts this view.
  TDUDExpandedView(const TDUDViewDefinition& view, TDUDQueryContext context);
  ~TDUDExpandedView();
  TDUDExpandedView(const TDUDExpandedView&) = delete;
  TDUDExpandedView& operator=(const TDUDExpandedView&) = delete;

  // The view's rows as an operator tree, its columns named as the view names them (31007 when
  // their number differs from the query's).
  std::unique_ptr<TDUDAO> Build(TDUDBaseTables& tables);

 private:
  std::string name_;
  std::vector<std::string> columns_;
  // Heap-held: the statement keeps a reference to it.
  std::unique_ptr<TDUDQueryContext> context_;
  std::unique_ptr<TDUDLexer> lexer_;
  std::unique_ptr<TDUDSQLUnion> statement_;
};

}  // namespace dud
