// What the structure operations of a TDUDTable work with: the tables of one database reached
// through cursors of their own, and, while an operation runs, the table's name and a reference to
// its database.
#pragma once

#include <memory>
#include <string>

#include "engine/dataset/new_table_definitions.h"
#include "engine/dataset/table_dataset.h"

namespace dud {

// Tables of one database, each reached through a cursor opened for the purpose.
class TableCursors {
 public:
  TableCursors(TDUDDatabase& database, bool inMemory);

  TDUDDatabase& Database() const { return database_; }
  bool Exists(const std::string& tableName) const;
  // Exclusive and writable; opened on the table when asked.
  std::unique_ptr<TDUDLocalCursor> Cursor(const std::string& tableName, bool open) const;
  // A name that no table of the database has: the stem followed by a random number.
  std::string FreeTableName(const std::string& stem) const;
  // Creates a table the database does not have; a failure leaves no table of the name.
  void Create(const std::string& tableName, const TDUDTableDefinitions& definitions) const;
  // Creates the table under a free name made from `tableName` and returns that name.
  std::string CreateAside(const std::string& tableName, const TDUDTableDefinitions& definitions) const;
  // Replaces `tableName` (when it exists) by the table made aside, in one change of the database:
  // afterwards the name holds either the old table or the new one. When the replacement fails the
  // new one is dropped and the old one stays.
  void PutInPlace(const std::string& asideName, const std::string& tableName) const;
  // Deletes the table when it exists; a failure is passed over (used while undoing).
  void DropQuietly(const std::string& tableName) const noexcept;

 private:
  TDUDDatabase& database_;
  bool inMemory_;
};

class TDUDTable::StructureOperation {
 public:
  // Checks TableName and DatabaseName and takes a reference to the database (opening it).
  explicit StructureOperation(const TDUDTable& table);
  ~StructureOperation();
  StructureOperation(const StructureOperation&) = delete;
  StructureOperation& operator=(const StructureOperation&) = delete;

  const std::string& TableName() const { return tableName_; }
  TDUDDatabase& Database() const { return database_; }
  const TableCursors& Tables() const { return tables_; }
  bool InTransaction() const { return database_.InTransaction(); }

 private:
  static TDUDDatabase& OpenDatabase(const TDUDTable& table);

  std::string tableName_;
  TDUDDatabase& database_;
  TableCursors tables_;
};

}  // namespace dud
