/*
 * Writes and reads table definitions (fields, indexes and constraints) in their stored layout.
 * Each Save is paired with a Load that reads the values in exactly the order they were written.
 * Names are converted to Windows-1252 and cut to the maximum name length on the way out, and
 * converted back to UTF-8 on the way in. Before any loop, each loader checks its count against the
 * bytes still in the stream, using the least size an item can take. Sizes, type pairs, name
 * lengths and constraint kinds that no writer produces raise numbered engine errors.
 */
#include "engine/core/definition_stream.h"

#include "platform/os/code_page.h"

namespace dud {
namespace {

// Names cross the API as UTF-8 and are stored as Windows-1252, at most 255 characters.
std::string StoredName(const std::string& name) {
  // The cut comes after conversion, so the limit applies to stored bytes, which the one length
  // byte must be able to hold.
  std::string stored = os::Utf8ToWin1252(name);
  if (stored.size() > kMaxObjectNameLength) stored.resize(kMaxObjectNameLength);
  return stored;
}

void WriteShortString(ByteSink& stream, const std::string& name) {
  const std::string stored = StoredName(name);
  WriteLE<uint8_t>(stream, static_cast<uint8_t>(stored.size()));
  stream.Write(stored.data(), stored.size());
}

std::string ReadShortString(ByteSource& stream) {
  // The string is sized from its length byte and then filled from the stream.
  std::string stored(ReadLE<uint8_t>(stream), '\0');
  stream.Read(stored.data(), stored.size());
  return os::Win1252ToUtf8(stored);
}

// A count that the rest of the stream cannot hold (each item takes at least `minimumItemSize`
// bytes) is refused before anything is allocated for it.
int32_t ReadCount(ByteSource& stream, size_t minimumItemSize) {
  const int32_t count = ReadLE<int32_t>(stream);
  // The count < 0 test runs first, so a negative count never reaches the cast. For example, 1000
  // fields at 46 bytes each need 46,000 bytes still in the stream.
  if (count < 0 || static_cast<size_t>(count) * minimumItemSize > stream.Remaining())
    RaiseError(10152, "item count " + std::to_string(count));
  return count;
}

void WriteMeta(ByteSink& stream, const TDUDMetaObjectDef& item) {
  WriteShortString(stream, item.Name);
  WriteLE<int32_t>(stream, item.ObjectID);
}

void ReadMeta(ByteSource& stream, TDUDMetaObjectDef& item) {
  item.Name = ReadShortString(stream);
  item.ObjectID = ReadLE<int32_t>(stream);
}

bool ReadFlag(ByteSource& stream) { return ReadLE<uint8_t>(stream) != 0; }

void WriteField(ByteSink& stream, const TDUDFieldDef& field) {
  WriteMeta(stream, field);
  // The base type is stored even though SetType derives it again on reading; the copy lets the
  // reader detect a mismatch.
  WriteLE<uint8_t>(stream, field.BaseType());
  WriteLE<uint8_t>(stream, field.AdvancedType());
  WriteLE<int32_t>(stream, field.Size());
  // The three compression values are present only for BLOB base types, and ReadField checks the
  // same condition at the same point.
  if (IsBlobBaseType(field.BaseType())) {
    WriteLE<uint8_t>(stream, field.BlobCompressionAlgorithm);
    WriteLE<uint8_t>(stream, field.BlobCompressionMode);
    WriteLE<int32_t>(stream, field.BlobBlockSize);
  }
  WriteLE<int64_t>(stream, field.AutoincIncrement);
  WriteLE<int64_t>(stream, field.AutoincInitialValue);
  WriteLE<int64_t>(stream, field.AutoincMinValue);
  WriteLE<int64_t>(stream, field.AutoincMaxValue);
  WriteLE<uint8_t>(stream, field.AutoincCycled ? 1 : 0);
  field.DefaultValue.SaveToStream(stream);
}

std::unique_ptr<TDUDFieldDef> ReadField(ByteSource& stream) {
  auto field = std::make_unique<TDUDFieldDef>();
  ReadMeta(stream, *field);
  const auto base = static_cast<TDUDBaseFieldType>(ReadLE<uint8_t>(stream));
  const auto advanced = static_cast<TDUDAdvancedFieldType>(ReadLE<uint8_t>(stream));
  const int32_t size = ReadLE<int32_t>(stream);
  // Sizes beyond what any record can hold are damage, not a definition.
  if (size < 0 || size > 0xFFFF) RaiseError(10153, "size " + std::to_string(size) + " of field " + field->Name);
  field->SetType(advanced, size);
  // SetType derives the base type from the declared type and size, and it must agree with the
  // stored base type.
  if (field->BaseType() != base) RaiseError(10154, "base type of field " + field->Name);
  if (IsBlobBaseType(base)) {
    field->BlobCompressionAlgorithm = ReadLE<uint8_t>(stream);
    field->BlobCompressionMode = ReadLE<uint8_t>(stream);
    field->BlobBlockSize = ReadLE<int32_t>(stream);
  }
  field->AutoincIncrement = ReadLE<int64_t>(stream);
  field->AutoincInitialValue = ReadLE<int64_t>(stream);
  field->AutoincMinValue = ReadLE<int64_t>(stream);
  field->AutoincMaxValue = ReadLE<int64_t>(stream);
  field->AutoincCycled = ReadFlag(stream);
  field->DefaultValue.LoadFromStream(stream);
  // A stored null default is replaced by a value built from the base type, and from the size for
  // string types.
  if (field->DefaultValue.IsNull()) field->DefaultValue = TDUDVariant(base, IsStringBaseType(base) ? size : 0);
  return field;
}

void WriteIndex(ByteSink& stream, const TDUDIndexDef& index) {
  WriteMeta(stream, index);
  WriteLE<uint8_t>(stream, index.Kind);
  WriteLE<uint8_t>(stream, index.Unique ? 1 : 0);
  WriteLE<uint8_t>(stream, index.Primary ? 1 : 0);
  // The column count is written before the root page, so ReadIndex must read both before it can
  // check the count.
  WriteLE<int32_t>(stream, static_cast<int32_t>(index.Columns.size()));
  WriteLE<int32_t>(stream, index.RootPageNo);
  for (const TDUDIndexColumn& column : index.Columns) {
    WriteShortString(stream, column.FieldName);
    WriteLE<uint8_t>(stream, column.Descending ? 1 : 0);
    WriteLE<uint8_t>(stream, column.CaseInsensitive ? 1 : 0);
    WriteLE<int32_t>(stream, column.MaxIndexedSize);
  }
}

std::unique_ptr<TDUDIndexDef> ReadIndex(ByteSource& stream) {
  auto index = std::make_unique<TDUDIndexDef>();
  ReadMeta(stream, *index);
  index->Kind = ReadLE<uint8_t>(stream);
  index->Unique = ReadFlag(stream);
  index->Primary = ReadFlag(stream);
  const int32_t columns = ReadLE<int32_t>(stream);
  index->RootPageNo = ReadLE<int32_t>(stream);
  // Each column takes at least 7 bytes: a name length byte, two flags and a 4-byte size.
  if (columns < 0 || static_cast<size_t>(columns) * 7 > stream.Remaining())
    RaiseError(10155, "column count " + std::to_string(columns) + " of index " + index->Name);
  for (int32_t i = 0; i < columns; ++i) {
    TDUDIndexColumn column;
    column.FieldName = ReadShortString(stream);
    column.Descending = ReadFlag(stream);
    column.CaseInsensitive = ReadFlag(stream);
    column.MaxIndexedSize = ReadLE<int32_t>(stream);
    index->Columns.push_back(std::move(column));
  }
  // Loaded indexes are never temporary, since SaveIndexDefs writes only non-temporary ones.
  index->Temporary = false;
  return index;
}

// The three (id, name) pairs of a constraint; names of not-null and check constraints carry a
// one-byte length prefix, those of unique and primary constraints a four-byte one.
void WriteObjects(ByteSink& stream, const TDUDConstraintDef& constraint, bool wideLengths) {
  for (int32_t id : constraint.ObjectIDs) WriteLE<int32_t>(stream, id);
  for (const std::string& name : constraint.ObjectNames) {
    // n counts the short string's length byte along with its characters, so it equals the number
    // of bytes WriteShortString writes next.
    const int32_t n = static_cast<int32_t>(StoredName(name).size()) + 1;
    if (wideLengths)
      WriteLE<int32_t>(stream, n);
    else
      WriteLE<uint8_t>(stream, static_cast<uint8_t>(n));
    WriteShortString(stream, name);
  }
}

std::string ReadPrefixedName(ByteSource& stream, bool wideLength) {
  const int32_t n = wideLength ? ReadLE<int32_t>(stream) : ReadLE<uint8_t>(stream);
  std::string name = ReadShortString(stream);
  // The prefix is compared with the name's stored length + 1 after the round trip to UTF-8 and
  // back.
  if (n != static_cast<int32_t>(os::Utf8ToWin1252(name).size()) + 1)
    RaiseError(10156, "name length " + std::to_string(n));
  return name;
}

void ReadObjects(ByteSource& stream, TDUDConstraintDef& constraint, bool wideLengths) {
  for (int32_t& id : constraint.ObjectIDs) id = ReadLE<int32_t>(stream);
  for (std::string& name : constraint.ObjectNames) name = ReadPrefixedName(stream, wideLengths);
}

void WriteConstraint(ByteSink& stream, const TDUDConstraintDef& constraint) {
  // The kind is written before the meta object so the reader can pick the class before reading
  // anything else.
  WriteLE<uint8_t>(stream, constraint.Kind);
  WriteMeta(stream, constraint);
  const bool keyed = constraint.Kind == ckPrimaryKey || constraint.Kind == ckUnique;
  // Unique and primary constraints use four-byte name prefixes, and the other kinds one-byte
  // prefixes.
  WriteObjects(stream, constraint, keyed);
  if (keyed) {
    const auto& columns = static_cast<const TDUDConstraintDefUnique&>(constraint).Columns;
    WriteLE<int32_t>(stream, static_cast<int32_t>(columns.size()));
    for (const TDUDConstraintColumn& column : columns) {
      WriteLE<int32_t>(stream, column.ID);
      // Column names carry the same four-byte n = length + 1 prefix as the object names of these
      // kinds.
      WriteLE<int32_t>(stream, static_cast<int32_t>(StoredName(column.Name).size()) + 1);
      WriteShortString(stream, column.Name);
    }
  } else if (constraint.Kind == ckCheck) {
    const auto& check = static_cast<const TDUDConstraintDefCheck&>(constraint);
    check.MinValue.SaveToStream(stream);
    check.MaxValue.SaveToStream(stream);
  }
}

std::unique_ptr<TDUDConstraintDef> ReadConstraint(ByteSource& stream) {
  const uint8_t kind = ReadLE<uint8_t>(stream);
  std::unique_ptr<TDUDConstraintDef> constraint;
  switch (kind) {
    case ckPrimaryKey:
      constraint = std::make_unique<TDUDConstraintDefPrimary>();
      break;
    case ckUnique:
      constraint = std::make_unique<TDUDConstraintDefUnique>();
      break;
    case ckNotNull:
      constraint = std::make_unique<TDUDConstraintDefNotNull>();
      break;
    case ckCheck:
      constraint = std::make_unique<TDUDConstraintDefCheck>();
      break;
    default:
      // An unknown kind raises 30316 before any further bytes are read.
      RaiseError(30316, kind);
  }
  ReadMeta(stream, *constraint);
  const bool keyed = kind == ckPrimaryKey || kind == ckUnique;
  ReadObjects(stream, *constraint, keyed);
  if (keyed) {
    auto& columns = static_cast<TDUDConstraintDefUnique&>(*constraint).Columns;
    // Each column takes at least 9 bytes: id 4, prefix 4 and the name's length byte 1.
    const int32_t count = ReadCount(stream, 9);
    for (int32_t i = 0; i < count; ++i) {
      TDUDConstraintColumn column;
      column.ID = ReadLE<int32_t>(stream);
      column.Name = ReadPrefixedName(stream, true);
      columns.push_back(std::move(column));
    }
  } else if (kind == ckCheck) {
    auto& check = static_cast<TDUDConstraintDefCheck&>(*constraint);
    check.MinValue.LoadFromStream(stream);
    check.MaxValue.LoadFromStream(stream);
  }
  return constraint;
}

}  // namespace

void SaveFieldDefs(ByteSink& stream, const TDUDFieldDefs& fields) {
  WriteLE<int32_t>(stream, fields.Count());
  for (int i = 0; i < fields.Count(); ++i) WriteField(stream, fields.Item(i));
}

TDUDFieldDefs LoadFieldDefs(ByteSource& stream) {
  TDUDFieldDefs fields;
  const int32_t count = ReadCount(stream, 46);
  for (int32_t i = 0; i < count; ++i) fields.Add(ReadField(stream));
  // The layout is computed only once every field has been added.
  fields.ComputeLayout();
  return fields;
}

void SaveIndexDefs(ByteSink& stream, const TDUDIndexDefs& indexes) {
  int32_t saved = 0;
  // Temporary indexes are counted out first, so the stored count matches the indexes written after
  // it.
  for (int i = 0; i < indexes.Count(); ++i) saved += indexes.Item(i).Temporary ? 0 : 1;
  WriteLE<int32_t>(stream, saved);
  for (int i = 0; i < indexes.Count(); ++i)
    if (!indexes.Item(i).Temporary) WriteIndex(stream, indexes.Item(i));
}

TDUDIndexDefs LoadIndexDefs(ByteSource& stream) {
  TDUDIndexDefs indexes;
  // 16 bytes is an index with an empty name: a name length byte 1, id 4, three flags 3, column
  // count 4 and root page 4.
  const int32_t count = ReadCount(stream, 16);
  for (int32_t i = 0; i < count; ++i) indexes.Add(ReadIndex(stream));
  return indexes;
}

void SaveConstraintDefs(ByteSink& stream, const TDUDConstraintDefs& constraints) {
  WriteLE<int32_t>(stream, constraints.Count());
  for (int i = 0; i < constraints.Count(); ++i) WriteConstraint(stream, constraints.Item(i));
}

TDUDConstraintDefs LoadConstraintDefs(ByteSource& stream) {
  TDUDConstraintDefs constraints;
  const int32_t count = ReadCount(stream, 21);
  for (int32_t i = 0; i < count; ++i) constraints.Add(ReadConstraint(stream));
  return constraints;
}

}  // namespace dud
