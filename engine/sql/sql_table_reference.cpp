/*
 * Defines the table reference's defaulted constructor and destructor, with the union header
 * included.
 */
#include "engine/sql/sql_table_reference.h"

#include "engine/sql/sql_union.h"

namespace dud {

TDUDTableReference::TDUDTableReference() = default;
TDUDTableReference::~TDUDTableReference() = default;

}  // namespace dud
