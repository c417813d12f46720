/*
 * Adapts the engine's query datasets to the logic-test interface. The constructor creates and
 * connects a new database file in the given directory, or the in-memory database. Every Execute
 * and Query builds a fresh TDUDQuery on that database, carrying the current synonyms setting.
 * Guarded turns the engine's exceptions into EngineFailure. Query reads the result row by row and
 * formats each field by its type letter.
 */
#include "engine/sql/logic_tests/zavro_engine.h"

#include <cmath>
#include <functional>

#include "engine/core/errors.h"
#include "engine/dataset/engine_error.h"
#include "engine/dataset/query_dataset.h"
#include "platform/db/field.h"

namespace logic_tests {
namespace {

// Runs the action; whatever the engine raises comes out as an EngineFailure with its code.
template <class Action>
auto Guarded(const Action& action) {
  try {
    return action();
  } catch (const dud::EDUDException& e) {
    // The engine's own exceptions are caught before std::exception, so their error codes survive
    // for the runner to compare. Any other exception gets code 0.
    throw EngineFailure(e.what(), e.NativeError());
  } catch (const dud::EDUDEngineError& e) {
    throw EngineFailure(e.what(), e.ErrorCode());
  } catch (const std::exception& e) {
    throw EngineFailure(e.what(), 0);
  }
}

bool IsRealField(db::TFieldType type) {
  return type == db::ftFloat || type == db::ftCurrency || type == db::ftBCD;
}

std::string ValueText(const db::TField& field, char type) {
  if (field.IsNull()) return kNullText;
  switch (type) {
    case 'I':
      // Under 'I', a boolean prints as 1 or 0. A float, currency or BCD value is truncated toward
      // zero, so -2.7 prints as -2.
      if (field.DataType() == db::ftBoolean) return IntegerText(field.AsBoolean() ? 1 : 0);
      if (IsRealField(field.DataType()))
        return IntegerText(static_cast<int64_t>(std::trunc(field.AsFloat())));
      return IntegerText(field.AsLargeInt());
    case 'R':
      return RealText(field.AsFloat());
    default:
      return TextText(field.AsString());
  }
}

}  // namespace

ZavroEngine::ZavroEngine(const std::filesystem::path& directory)
    : database_(nullptr, "LogicTestDb"), onDisk_(!directory.empty()) {
  if (onDisk_) {
    database_.SetDatabaseName("logic");
    database_.SetDatabaseFileName((directory / "logic.dud").string());
    database_.CreateDatabase();
  } else {
    database_.SetDatabaseName("MEMORY");
  }
  database_.SetConnected(true);
}

ZavroEngine::~ZavroEngine() = default;

std::unique_ptr<dud::TDUDQuery> ZavroEngine::MakeQuery(const std::string& sql) const {
  auto query = std::make_unique<dud::TDUDQuery>();
  // Each query reaches the database through the name set on database_, and takes the synonyms flag
  // that is current when it is built.
  query->SetDatabaseName(database_.DatabaseName());
  query->SetTypeNameSynonyms(synonyms_);
  query->SetSQL({sql});
  return query;
}

void ZavroEngine::Execute(const std::string& sql) {
  Guarded([&] { MakeQuery(sql)->ExecSQL(); });
}

std::vector<std::string> ZavroEngine::Query(const std::string& sql, const std::string& types) {
  return Guarded([&] {
    const auto query = MakeQuery(sql);
    query->Open();
    std::vector<std::string> values;
    for (query->First(); !query->Eof(); query->Next())
      for (int i = 0; i < query->FieldCount(); ++i)
        values.push_back(ValueText(query->Fields(i), i < int(types.size()) ? types[i] : 'T'));
    query->Close();
    return values;
  });
}

void ZavroEngine::Reopen() {
  // The in-memory database is left connected. A file database is disconnected and connected again.
  if (!onDisk_) return;
  Guarded([&] {
    database_.SetConnected(false);
    database_.SetConnected(true);
  });
}

}  // namespace logic_tests
