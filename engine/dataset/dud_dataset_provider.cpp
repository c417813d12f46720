// TDUDDataSet serving a provider: its update handler, transactions on its database, and statements
// run through a temporary query on the same database.
#include "engine/dataset/dud_dataset.h"
#include "engine/dataset/query_dataset.h"

namespace dud {

bool TDUDDataSet::ProviderInTransaction() const { return database_ != nullptr && database_->InTransaction(); }

void TDUDDataSet::ProviderStartTransaction() { ReferenceDatabase(drProviderTransaction).StartTransaction(); }

void TDUDDataSet::ProviderEndTransaction(bool commit) {
  if (database_ == nullptr || !databaseReasons_.test(drProviderTransaction)) return;
  try {
    if (commit) {
      database_->Commit();
    } else {
      database_->Rollback();
    }
  } catch (...) {
    ReleaseDatabase(drProviderTransaction);
    throw;
  }
  ReleaseDatabase(drProviderTransaction);
}

int64_t TDUDDataSet::ProviderExecuteStatement(const std::string& sql, const db::TParams& params) {
  TDUDQuery query;
  query.SetSessionName(SessionName());
  query.SetDatabaseName(DatabaseName());
  query.SetInMemory(InMemory());
  query.SetSQL({sql});
  // By position: the text's own parameters first; '?' markers take the rest in order.
  for (int i = 0; i < params.Count(); ++i) {
    db::TParam& param = i < query.Params().Count() ? query.Params().Items(i) : query.Params().Add(params.Items(i).Name());
    param.SetDataType(params.Items(i).DataType());
    param.SetValue(params.Items(i).Value());
  }
  query.ExecSQL();
  return query.RowsAffected();
}

bool TDUDDataSet::ProviderUpdateRecord(db::TUpdateKind kind, db::TDataSet& delta) {
  if (!OnUpdateRecord) return false;
  db::TUpdateAction action = db::uaFail;
  OnUpdateRecord(delta, kind, action);
  return action == db::uaApplied;
}

}  // namespace dud
