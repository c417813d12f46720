/*
 * Reads the parts shared by the table statements into members. These are the table name, with its
 * MEMORY mark and database-file qualifier, and the parenthesised list of columns and constraints,
 * kept in fieldDefs_ and indexDefs_. A derived Parse calls ReadTableName and, where needed,
 * ReadColumnDefinitionList. Its Execute then uses Target, Catalog and AddDefinitions, which build
 * objects from the stored members. Column options PRIMARY KEY and UNIQUE append to indexDefs_ just
 * as table constraints do, so AddDefinitions applies every index in one pass.
 */
#include "engine/sql/statements/sql_ddl_table_manipulation.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "engine/core/errors.h"
#include "engine/core/number_text.h"
#include "engine/core/text.h"
#include "engine/sql/parser/sql_type_name.h"

namespace dud {

void TDUDDDLTableManipulation::ReadTableName() {
  // MEMORY is the in-memory mark only before a name: alone it names a table.
  if (IsWord(rwMEMORY)) {
    TToken next;
    Lexer().LookAheadToken(next);
    // MEMORY is itself the table name when it is followed by '(', by '.' or by nothing. Only
    // another token after it makes it the mark: "memory t" sets inMemory_ and reads t.
    if (next.TokenType != tktNone && next.TokenType != tktLeftParenthesis && next.TokenType != tktDot) {
      inMemory_ = true;
      Next();
    }
  }
  tableName_ = ReadName(30230);
  // In "file.name" the first name read is the database file, and it is moved to databaseFileName_
  // before the table name is read; the tests quote a path as the file.
  if (Token().TokenType == tktDot) {
    Next();
    databaseFileName_ = std::move(tableName_);
    tableName_ = ReadName(30231);
  }
}

std::unique_ptr<TDUDStatementTable> TDUDDDLTableManipulation::Target() const {
  // A new table object is built on each call from the parsed file, memory flag and name.
  return std::make_unique<TDUDStatementTable>(Query(), databaseFileName_, inMemory_, tableName_);
}

std::unique_ptr<TDUDStatementDatabase> TDUDDDLTableManipulation::Catalog() const {
  // A null result tells callers to skip the view checks.
  if (!databaseFileName_.empty()) return nullptr;
  return std::make_unique<TDUDStatementDatabase>(Query(), inMemory_);
}

void TDUDDDLTableManipulation::AddDefinitions(TDUDTable& table) const {
  // The columns are added first, in the order written, and then the indexes, each applied with ','
  // as ApplyTo's character argument.
  for (const auto& field : fieldDefs_) field->ApplyTo(table.AdvFieldDefs().AddNew());
  for (const TSQLIndexDef& index : indexDefs_) index.ApplyTo(table.AdvIndexDefs().AddNew(), ',');
}

void TDUDDDLTableManipulation::ExpectOpenParenthesis() { Expect(tktLeftParenthesis, 30226, "("); }

void TDUDDDLTableManipulation::ListSeparatorExpected() const { FoundInstead(30229); }

void TDUDDDLTableManipulation::ReadColumnDefinitionList() {
  ExpectOpenParenthesis();
  for (;;) {
    // An element starting with PRIMARY, UNIQUE or INDEX is a table constraint. Anything else, IF
    // included, starts a column definition.
    if (IsWord(rwPRIMARY) || IsWord(rwUNIQUE) || IsWord(rwINDEX)) {
      ReadTableConstraint();
    } else {
      ReadColumnDefinition();
    }
    if (Token().TokenType == tktRightParenthesis) break;
    // After each element only ')' ends the list and only ',' continues it; any other token raises
    // 30229.
    if (Token().TokenType != tktComma) ListSeparatorExpected();
    Next();
  }
  // The closing parenthesis is consumed, so the caller's CheckCommandEnd sees the token after the
  // list.
  Next();
}

void TDUDDDLTableManipulation::ReadTableConstraint() {
  TSQLIndexDef& index = indexDefs_.emplace_back();
  if (IsWord(rwPRIMARY)) {
    index.Primary = true;
    Next();
    if (IsWord(rwKEY)) Next();
  } else {
    if (IsWord(rwUNIQUE)) {
      index.Unique = true;
      Next();
      // UNIQUE must be followed by INDEX: "unique (a)" raises 30267.
      if (!IsWord(rwINDEX)) FoundInstead(30267);
    }
    // This skips INDEX, whether it follows UNIQUE or starts the constraint.
    Next();
  }
  // The constraint name is optional; an unnamed constraint keeps an empty Name here.
  if (IsName()) index.Name = ReadName(30227);
  ExpectOpenParenthesis();
  index.Columns = ReadIndexColumns(30333);
  // The column list ends at the first token that is not part of it, so "index (a b)" stops at b
  // and raises 30229.
  if (Token().TokenType != tktRightParenthesis) ListSeparatorExpected();
  Next();
}

void TDUDDDLTableManipulation::ReadColumnDefinition() {
  auto field = std::make_unique<TSQLFieldDef>();
  if (IsWord(rwIF)) {
    Next();
    ExpectWord(rwNOT, 30488, "NOT");
    ExpectWord(rwEXISTS, 30489, "EXISTS");
    field->IfNotExists = true;
  }
  field->Name = ReadName(30227);
  ReadFieldType(*field);
  // Options repeat until ',' or ')' or the end. A token that starts no option raises 30229, as
  // with "a integer blah".
  while (!AtEnd() && Token().TokenType != tktComma && Token().TokenType != tktRightParenthesis) {
    if (!ReadColumnOption(*field)) ListSeparatorExpected();
  }
  fieldDefs_.push_back(std::move(field));
}

void TDUDDDLTableManipulation::ReadFieldType(TSQLFieldDef& field) {
  // A type name is either a plain word or a reserved word. Any other token, such as ')' in "(a)",
  // raises 30228.
  if (Token().TokenType != tktString && Token().TokenType != tktReservedWord) FoundInstead(30228);
  // The type is read straight from the lexer and may span several tokens, as in "DOUBLE PRECISION"
  // or "DECIMAL(6, 2)". Synonyms come from the query, and Sync follows because the reading
  // bypassed Next.
  const TDUDSQLType written = ReadSQLTypeName(Lexer(), Query().TypeNameSynonyms, TDUDTypeUse::Column);
  if (written.Row == nullptr) FoundInstead(30232);
  Sync();
  field.FieldType = written.Row->advanced;
  const TDUDAdvancedFieldType type = field.FieldType;
  // A type with a size for the omitted case takes it when no '(' follows; the tests show VARCHAR
  // stored as 255. Otherwise the string and byte types must give "(n)", so "CHAR" alone raises
  // 30233.
  if (written.SizeWhenOmitted > 0 && Token().TokenType != tktLeftParenthesis) {
    field.Size = written.SizeWhenOmitted;
  } else if (type == aftChar || type == aftString || type == aftWideChar || type == aftWideString ||
             IsBytesAdvancedType(type)) {
    ReadSize(field);
  } else if (IsAutoincAdvancedType(type) && Token().TokenType == tktLeftParenthesis) {
    ReadAutoincItems(field);
  }
}

void TDUDDDLTableManipulation::ReadSize(TSQLFieldDef& field) {
  if (Token().TokenType != tktLeftParenthesis) FoundInstead(30233);
  Next();
  int32_t size = 0;
  const std::string& text = Token().Text;
  // The token must be an integer that from_chars consumes whole and that fits int32_t. "(x)", or a
  // value beyond 2147483647, raises 30235.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (Token().TokenType != tktInt || error != std::errc() || end != text.data() + text.size()) FoundInstead(30235);
  field.Size = size;
  Next();
  if (Token().TokenType != tktRightParenthesis) FoundInstead(30236);
  Next();
}

void TDUDDDLTableManipulation::ReadAutoincItems(TSQLFieldDef& field) {
  // This skips '('. Items may be separated by commas or simply follow each other, as in
  // "(smallint, increment 5 startvalue 100)".
  Next();
  for (;;) {
    // A list with no ')' before the end raises 30290.
    if (AtEnd()) RaiseAtToken(30290);
    if (Token().TokenType == tktRightParenthesis) break;
    if (Token().TokenType == tktComma) {
      Next();
      continue;
    }
    ReadAutoincItem(field);
  }
  Next();
}

namespace {

// The auto-increment type a plain AUTOINC takes from the integer type written in its items.
TDUDAdvancedFieldType AutoincTypeFor(TDUDAdvancedFieldType type) {
  switch (type) {
    case aftShortInt: return aftAutoincShortInt;
    case aftSmallInt: return aftAutoincSmallInt;
    case aftInteger: return aftAutoinc;
    case aftLargeInt: return aftAutoincLargeInt;
    case aftByte: return aftAutoincByte;
    case aftWord: return aftAutoincWord;
    case aftCardinal: return aftAutoincCardinal;
    // Any other type, such as FLOAT, has no auto-increment form. aftUnknown makes ReadAutoincItem
    // raise 30295.
    default: return aftUnknown;
  }
}

}  // namespace

void TDUDDDLTableManipulation::ReadAutoincItem(TSQLFieldDef& field) {
  // A token that is not a reserved word maps to kNoReservedWord and falls through to the type-name
  // branch.
  const int16_t word = Token().TokenType == tktReservedWord ? Token().ReservedWord : kNoReservedWord;
  switch (word) {
    case rwINCREMENT: Next(); field.AutoincIncrement = ReadInteger(); return;
    case rwMINVALUE: Next(); field.AutoincMinValue = ReadInteger(); return;
    case rwNOMINVALUE: Next(); field.AutoincMinValue = 0; return;
    case rwMAXVALUE: Next(); field.AutoincMaxValue = ReadInteger(); return;
    // NOMINVALUE stores 0 and NOMAXVALUE the largest int64_t.
    case rwNOMAXVALUE: Next(); field.AutoincMaxValue = std::numeric_limits<int64_t>::max(); return;
    case rwINITIALVALUE:
    // INITIALVALUE and STARTVALUE are two spellings of the same setting.
    case rwSTARTVALUE: Next(); field.AutoincInitialValue = ReadInteger(); return;
    case rwCYCLED: Next(); field.AutoincCycled = true; return;
    case rwNOCYCLED: Next(); field.AutoincCycled = false; return;
    default: break;
  }
  // An item that is not a setting must name an integer type, which refines the column's AUTOINC:
  // "autoinc(smallint)" becomes aftAutoincSmallInt.
  const TypeNameRow* row = Token().TokenType == tktString || Token().TokenType == tktReservedWord
                               ? FindTypeName(Token().Text)
                               : nullptr;
  if (row == nullptr) FoundInstead(30294);
  const TDUDAdvancedFieldType autoincType = AutoincTypeFor(row->advanced);
  // Only plain AUTOINC is refined. Both "autoincsmallint(integer)" and "autoinc(float)" raise
  // 30295.
  if (field.FieldType != aftAutoinc || autoincType == aftUnknown) FoundInstead(30295);
  field.FieldType = autoincType;
  Next();
}

namespace {

uint8_t BlobCompressionAlgorithmNamed(std::string_view name) {
  // A name's position in this list is the stored number, so ZLIB stores 1.
  static constexpr std::string_view kNames[] = {"NONE", "ZLIB", "BZIP", "PPM"};
  for (uint8_t i = 0; i < std::size(kNames); ++i)
    if (AsciiEqualIgnoringCase(kNames[i], name)) return i;
  // An unknown name gives 0, the same as NONE, and raises no error.
  return 0;
}

template <class T>
T Clamped(int64_t value) {
  // Out-of-range values are clamped, not refused: a BLOBCOMPRESSIONMODE of 300 stores 255 as
  // uint8_t, and -5 stores 0.
  return static_cast<T>(std::clamp<int64_t>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

TDUDVariant LargeIntValue(int64_t value) {
  TDUDVariant limit(bftLargeInt);
  limit.SetLargeInt(value);
  return limit;
}

}  // namespace

bool TDUDDDLTableManipulation::ReadColumnOption(TSQLFieldDef& field) {
  if (Token().TokenType != tktReservedWord) return false;
  switch (Token().ReservedWord) {
    case rwNOT:
      Next();
      // NOT must be followed by NULL, or 2011 is raised.
      if (!IsWord(rwNULL)) FoundInstead(2011);
      Next();
      field.Required = true;
      return true;
    case rwNULL: Next(); field.Required = false; return true;
    case rwDEFAULT: ReadDefault(field); return true;
    case rwMINVALUE: Next(); field.MinValue = LargeIntValue(ReadInteger()); return true;
    // NOMINVALUE and NOMAXVALUE store a LARGEINT variant constructed without SetLargeInt, in
    // contrast to the bounds that LargeIntValue builds.
    case rwNOMINVALUE: Next(); field.MinValue = TDUDVariant(bftLargeInt); return true;
    case rwMAXVALUE: Next(); field.MaxValue = LargeIntValue(ReadInteger()); return true;
    case rwNOMAXVALUE: Next(); field.MaxValue = TDUDVariant(bftLargeInt); return true;
    case rwBLOBBLOCKSIZE: Next(); field.BlobBlockSize = Clamped<int32_t>(ReadInteger()); return true;
    case rwBLOBCOMPRESSIONMODE: Next(); field.BlobCompressionMode = Clamped<uint8_t>(ReadInteger()); return true;
    case rwBLOBCOMPRESSIONALGORITHM:
      Next();
      field.BlobCompressionAlgorithm = BlobCompressionAlgorithmNamed(ReadName(30294));
      return true;
    case rwPRIMARY:
      Next();
      if (IsWord(rwKEY)) Next();
      // The column forms of PRIMARY KEY and UNIQUE add a one-column entry to indexDefs_, alongside
      // the table constraints.
      AddColumnIndex(field, true);
      return true;
    case rwUNIQUE: Next(); AddColumnIndex(field, false); return true;
    default: return false;
  }
}

void TDUDDDLTableManipulation::ReadDefault(TSQLFieldDef& field) {
  // A second DEFAULT on the same column raises 30299, naming the column.
  if (field.DefaultValue) RaiseError(30299, field.Name);
  Next();
  // A number may carry a sign; the sign is a token of its own.
  const bool negative = IsSymbol("-");
  if (negative) Next();
  const TTokenType type = Token().TokenType;
  const bool number = type == tktInt || type == tktFloat;
  // A value token must follow DEFAULT. The end, ',', '(' or ')' raise 30494, and so does '-' that
  // is not followed by a number.
  if (AtEnd() || type == tktComma || type == tktLeftParenthesis || type == tktRightParenthesis || (negative && !number))
    FoundInstead(30494);
  const std::string text = (negative ? "-" : "") + Token().Text;
  TDUDVariant value(bftString);
  // The sign is joined to the text before parsing, so "-9223372036854775808" fits int64_t.
  // "99999999999999999999" fails here and is read as the float 1E+20.
  const std::optional<int64_t> integer = type == tktInt ? ParseIntegerText(text) : std::nullopt;
  // The lexer has checked the number's form; an integer beyond LARGEINT is read as a float. A
  // number beyond the float range stays text: no number column takes it, so the column's
  // definition refuses it instead of storing a wrong default.
  const std::optional<double> real = number && !integer ? ParseDecimalText(text, ".") : std::nullopt;
  if (integer) {
    value.SetNull(bftLargeInt);
    value.SetLargeInt(*integer);
  } else if (real) {
    value.SetNull(bftFloat);
    value.SetFloat(*real);
  } else if (number || !IsWord(rwNULL)) {
    value.SetString(text);
  }
  // DefaultValue is set for NULL too, so a later DEFAULT on the column still counts as a
  // duplicate.
  field.DefaultValue = std::move(value);
  Next();
}

void TDUDDDLTableManipulation::AddColumnIndex(const TSQLFieldDef& field, bool primary) {
  TSQLIndexDef& index = indexDefs_.emplace_back();
  index.Primary = primary;
  index.Unique = !primary;
  // The column is added with both flags false, and the tests show such indexes stored with empty
  // desc and nocase lists.
  index.Columns.push_back({field.Name, false, false});
}

}  // namespace dud
