// Reading the type of a column definition or a CAST. The names are those of the engine's type-name
// table; with synonyms on, the names other SQL engines use are read as one of its rows as well:
//
//   written                      column type                CAST type
//   INT                          INTEGER                    INTEGER
//   BIGINT                       LARGEINT                   LARGEINT
//   REAL                         FLOAT                      FLOAT
//   DOUBLE PRECISION             FLOAT (as DOUBLE)          FLOAT
//   NUMERIC, DECIMAL [(p [,s])]  FLOAT (the table's BCD row) FLOAT
//   TEXT                         MEMO                       STRING of the CAST default size
//   VARCHAR without a size       VARCHAR(255)               VARCHAR (CAST default size)
//
// Names of the table always win, so a synonym never changes what a table name means. With
// synonyms off only the table's names are known, as the dialect defines.
#pragma once

#include <cstdint>

#include "engine/core/field_types.h"
#include "engine/sql/lexer/lexer.h"

namespace dud {

// What a VARCHAR without a size holds when synonyms are on. Records are fixed-size images that
// must fit one page, so a string column costs its full size in every row: 255 characters keeps a
// row of a dozen such columns within the default 4096-byte page.
constexpr int32_t kSynonymVarcharSize = 255;

enum class TDUDTypeUse : uint8_t { Column, Cast };

struct TDUDSQLType {
  const TypeNameRow* Row = nullptr;
  // The size the written name stands for when no size follows it; 0 when the name implies none.
  int32_t SizeWhenOmitted = 0;
};

// Reads the type name at the lexer's cursor and, for a synonym, the words that belong to it
// (PRECISION, a precision and scale), leaving the cursor on the token after them. An unknown name
// leaves the cursor where it was and yields no row. A malformed precision and scale raises 31000.
TDUDSQLType ReadSQLTypeName(TDUDLexer& lexer, bool synonyms, TDUDTypeUse use);

}  // namespace dud
