/*
 * The constructor and destructor are defined here, where TDUDSQLUnion is complete, so Derived can
 * be destroyed.
 */
#include "engine/sql/statements/sql_table_reference.h"

#include "engine/sql/statements/sql_union.h"

namespace dud {

TDUDTableReference::TDUDTableReference() = default;
TDUDTableReference::~TDUDTableReference() = default;

}  // namespace dud
