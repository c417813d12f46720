// What a provider asks of the dataset it serves when it applies a client's changes: the dataset's
// own update handler, its transactions and a way to run SQL statements on its database. A dataset
// that offers none of this keeps the defaults (no SQL, no transactions, every change left to the
// provider).
#pragma once

#include <cstdint>
#include <string>

#include "platform/db/params.h"

namespace db {

class TDataSet;

enum TUpdateKind { ukModify, ukInsert, ukDelete };
// What an update handler did with a change: fail it (the provider reports the error), abort the
// whole apply silently, skip it, have it tried again, or applied it itself.
enum TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };

class TProviderSupport {
 public:
  virtual ~TProviderSupport() = default;

  // The character that quotes names in the dataset's SQL.
  virtual std::string ProviderQuoteChar() const { return "\""; }
  virtual bool ProviderIsSQLBased() const { return false; }
  virtual bool ProviderInTransaction() const { return false; }
  virtual void ProviderStartTransaction() {}
  // Commits or rolls back what ProviderStartTransaction began.
  virtual void ProviderEndTransaction(bool /*commit*/) {}
  // Runs a statement (parameters by position) and returns the rows it affected.
  virtual int64_t ProviderExecuteStatement(const std::string& /*sql*/, const TParams& /*params*/) { return 0; }
  // Offers one change (its values in `delta`) to the dataset's own handler; true when the handler
  // applied it, so that the provider does not.
  virtual bool ProviderUpdateRecord(TUpdateKind /*kind*/, TDataSet& /*delta*/) { return false; }
};

}  // namespace db
