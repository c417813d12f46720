/*
 * Holds a table's own copy of its constraint definitions, ties each one to the object ids of the
 * index or fields it names, and checks records against them. The constructor and
 * AddIndexConstraint both go through Resolve, which raises when a named index or field is missing,
 * so every stored constraint carries the ids that CheckConstraints later uses to find fields.
 * RenameField changes only stored names and leaves the ids. CheckConstraints walks the list in
 * order and, depending on raiseErrors, either raises at the first violation or returns false.
 */
#include "engine/storage/records/constraint_manager.h"

#include "engine/core/text.h"
#include "engine/core/variant.h"
#include "engine/storage/btree/index_manager.h"
#include "engine/storage/records/record_buffer.h"
#include "platform/os/random.h"

namespace dud {
namespace {

// Whether the constraint's index holds no other record with the record's key. An empty table
// holds none, without asking the index.
bool IsUniqueInIndex(const TDUDConstraintDef& constraint, const uint8_t* record, const TDUDConstraintCheck& check) {
  // A record in an empty table cannot duplicate anything, and with no index manager nothing is
  // asked; in both cases the record counts as unique.
  if (!check.TableHasRecords || check.Indexes == nullptr) return true;
  // The index is opened by the constraint's target id, which Resolve stored; the session and the
  // record being updated go along with the record.
  return check.Indexes->OpenIndex(constraint.TargetID()).IsUnique(check.SessionID, record, check.Self);
}

}  // namespace

TDUDBaseConstraintManager::TDUDBaseConstraintManager(const TDUDConstraintDefs& constraints,
                                                     const std::string& tableName, const TDUDFieldDefs& fields,
                                                     const TDUDIndexDefs& indexes)
    : constraints_(constraints), tableName_(tableName) {
  for (int i = 0; i < constraints_.Count(); ++i) {
    TDUDConstraintDef& constraint = constraints_.Item(i);
    // Every copied constraint gets the table name in slot 0 of its object names.
    constraint.ObjectNames[0] = tableName_;
    // Resolving comes before naming, so an unknown kind or a missing target raises before any name
    // is made.
    Resolve(constraint, fields, indexes);
    // Only unnamed constraints get a generated name, and Name raises 30038 for an unnamed primary
    // key or unique constraint.
    if (constraint.Name.empty()) Name(constraint);
  }
}

void TDUDBaseConstraintManager::RenameField(std::string_view oldName, const std::string& newName) {
  for (int i = 0; i < constraints_.Count(); ++i) {
    TDUDConstraintDef& constraint = constraints_.Item(i);
    if (constraint.Kind == ckNotNull || constraint.Kind == ckCheck) {
      // Only the name in slot 2 changes; the field's object id stays, so checks keep finding the
      // field.
      if (AsciiEqualIgnoringCase(constraint.TargetName(), oldName)) constraint.ObjectNames[2] = newName;
    } else if (constraint.Kind == ckPrimaryKey || constraint.Kind == ckUnique) {
      // Key constraints list their columns, and each column named like the old name (ignoring
      // ASCII case) takes the new name.
      for (TDUDConstraintColumn& column : static_cast<TDUDConstraintDefUnique&>(constraint).Columns)
        if (AsciiEqualIgnoringCase(column.Name, oldName)) column.Name = newName;
    }
  }
}

void TDUDBaseConstraintManager::Resolve(TDUDConstraintDef& constraint, const TDUDFieldDefs& fields,
                                        const TDUDIndexDefs& indexes) {
  switch (constraint.Kind) {
    case ckPrimaryKey:
    case ckUnique: {
      const bool primary = constraint.Kind == ckPrimaryKey;
      // A key constraint's target is the index that enforces it.
      const TDUDIndexDef* index = indexes.FindByName(constraint.TargetName());
      if (index == nullptr) {
        // The primary-key error is raised first; the unique error is reached only for unique
        // constraints.
        if (primary) RaiseError(30325, constraint.TargetName());
        RaiseError(30326, constraint.TargetName());
      }
      // The index's object id becomes the constraint's target id, which uniqueness checks open the
      // index by.
      constraint.ObjectIDs[2] = index->ObjectID;
      for (TDUDConstraintColumn& column : static_cast<TDUDConstraintDefUnique&>(constraint).Columns) {
        const TDUDFieldDef* field = fields.FindByName(column.Name);
        if (field == nullptr) {
          if (primary) RaiseError(30331, column.Name);
          RaiseError(30332, column.Name);
        }
        // Each column keeps its field's object id; CheckConstraints looks fields up by this id,
        // not by name.
        column.ID = field->ObjectID;
      }
      break;
    }
    case ckNotNull:
    case ckCheck: {
      // Not null and check constraints target a single field, which must exist.
      const TDUDFieldDef* field = fields.FindByName(constraint.TargetName());
      if (field == nullptr) RaiseError(30027, constraint.TargetName());
      constraint.ObjectIDs[2] = field->ObjectID;
      break;
    }
    default:
      // Any other kind raises 30037, so the constructor rejects constraints of unknown kinds.
      RaiseError(30037);
  }
}

void TDUDBaseConstraintManager::Name(TDUDConstraintDef& constraint) {
  // Generated names exist only for not null and check constraints.
  if (constraint.Kind != ckNotNull && constraint.Kind != ckCheck) RaiseError(30038);
  // Example: a not null constraint on field Qty of table Orders becomes C_NotNull$Orders$Qty.
  std::string name =
      (constraint.Kind == ckNotNull ? "C_NotNull$" : "C_Check$") + tableName_ + "$" + constraint.TargetName();
  while (constraints_.FindByName(name) != nullptr) name += std::to_string(os::RandomBelow(65535));
  // On a clash with another constraint of this table, a random number below 65535 was appended and
  // the search repeated until the name was free.
  constraint.Name = name;
}

void TDUDBaseConstraintManager::AddIndexConstraint(const TDUDIndexDef& index, int32_t objectID,
                                                   const TDUDFieldDefs& fields, const TDUDIndexDefs& indexes) {
  std::unique_ptr<TDUDConstraintDefUnique> constraint;
  // The primary key type is held through its unique base, which carries Columns.
  if (index.Primary)
    constraint = std::make_unique<TDUDConstraintDefPrimary>();
  else
    constraint = std::make_unique<TDUDConstraintDefUnique>();
  std::string name = index.Primary ? "C_PK" : "C_Unique";
  for (const TDUDIndexColumn& column : index.Columns) {
    name += "$" + column.FieldName;
    // Column ids start at -1 and are filled in by Resolve below.
    constraint->Columns.push_back({column.FieldName, -1});
  }
  // The name is cut to the maximum object name length; an index on A and B gives C_PK$A$B or
  // C_Unique$A$B.
  constraint->Name = name.substr(0, kMaxObjectNameLength);
  constraint->ObjectID = objectID;
  constraint->ObjectNames[0] = tableName_;
  constraint->SetTarget(index.Name, index.ObjectID);
  // Resolve raises before the constraint is added, so a missing index or field leaves the list
  // unchanged.
  Resolve(*constraint, fields, indexes);
  constraints_.Add(std::move(constraint));
}

void TDUDBaseConstraintManager::RemoveIndexConstraint(int32_t indexID) {
  for (int i = 0; i < constraints_.Count(); ++i) {
    const TDUDConstraintDef& c = constraints_.Item(i);
    if ((c.Kind == ckPrimaryKey || c.Kind == ckUnique) && c.TargetID() == indexID) {
      // The loop returns after the first match, so at most one constraint is removed per call.
      constraints_.Delete(i);
      return;
    }
  }
}

bool TDUDBaseConstraintManager::CheckConstraints(const TDUDFieldDefs& fields, const uint8_t* record,
                                                 bool raiseErrors, const TDUDConstraintCheck& check) const {
  for (int i = 0; i < constraints_.Count(); ++i) {
    const TDUDConstraintDef& constraint = constraints_.Item(i);
    switch (constraint.Kind) {
      case ckPrimaryKey: {
        const auto& columns = static_cast<const TDUDConstraintDefUnique&>(constraint).Columns;
        // A primary key fails here only when every one of its columns is null; a column whose id
        // matches no field counts as null.
        bool allNull = true;
        std::string names;
        for (const TDUDConstraintColumn& column : columns) {
          int fieldNo = fields.IndexOfObjectID(column.ID);
          if (fieldNo >= 0 && !IsFieldNull(record, fieldNo)) allNull = false;
          // Collects the column names, separated by commas, for the error message.
          names += (names.empty() ? "" : ",") + column.Name;
        }
        if (allNull) {
          if (!raiseErrors) return false;
          RaiseError(30330, constraint.Name, names);
        }
        // Uniqueness is checked after the null test, so an all-null key reports 30330 rather than
        // a duplicate.
        if (!IsUniqueInIndex(constraint, record, check)) {
          if (!raiseErrors) return false;
          RaiseError(30319, constraint.Name);
        }
        break;
      }
      case ckUnique:
        if (!IsUniqueInIndex(constraint, record, check)) {
          if (!raiseErrors) return false;
          RaiseError(30320, constraint.Name);
        }
        break;
      case ckNotNull: {
        int fieldNo = fields.IndexOfObjectID(constraint.TargetID());
        // A missing target field raises even when raiseErrors is false.
        if (fieldNo < 0) RaiseError(30024, constraint.TargetID());
        if (IsFieldNull(record, fieldNo)) {
          if (!raiseErrors) return false;
          RaiseError(30026, constraint.Name, fields.Item(fieldNo).Name);
        }
        break;
      }
      case ckCheck: {
        int fieldNo = fields.IndexOfObjectID(constraint.TargetID());
        if (fieldNo < 0) RaiseError(30028, constraint.TargetID());
        // A null value passes a check constraint; only present values are compared with the
        // bounds.
        if (IsFieldNull(record, fieldNo)) break;
        const TDUDFieldDef& field = fields.Item(fieldNo);
        TDUDVariant value(field.BaseType());
        // The field's bytes in the memory record become a variant of its base type, so it can be
        // compared with the bounds.
        value.SetData(record + field.MemoryOffset, field.MemoryDataSize(), false, field.BaseType());
        const auto& bounds = static_cast<const TDUDConstraintDefCheck&>(constraint);
        // Each bound is optional: a null MinValue or MaxValue sets no limit, and a value equal to
        // a bound passes.
        if (!bounds.MinValue.IsNull() && value.CompareOrder(bounds.MinValue) < 0) {
          if (!raiseErrors) return false;
          RaiseError(30029, constraint.Name, field.Name, bounds.MinValue.AsString());
        }
        if (!bounds.MaxValue.IsNull() && value.CompareOrder(bounds.MaxValue) > 0) {
          if (!raiseErrors) return false;
          RaiseError(30030, constraint.Name, field.Name, bounds.MaxValue.AsString());
        }
        break;
      }
      default:
        // An unknown kind raises even when raiseErrors is false.
        RaiseError(30036);
    }
  }
  // Reached only when every constraint passed.
  return true;
}

}  // namespace dud
