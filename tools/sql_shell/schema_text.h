// A stored table's definition as the SQL that makes it again: one CREATE TABLE statement (fields
// with type, size, NOT NULL and DEFAULT; the primary key as a table constraint) followed by one
// CREATE INDEX statement per other index. Names that are no plain word, or are reserved words,
// are written in square brackets.
#pragma once

#include <string>
#include <vector>

#include "engine/dataset/table_dataset.h"

namespace sql_shell {

std::string SchemaText(dud::TDUDTable& table);

// The table's index names, the primary key's first.
std::vector<std::string> IndexNames(dud::TDUDTable& table);

}  // namespace sql_shell
