// The engine under test in the logic tests: statements and queries run as query datasets on a
// database file in a directory of its own, or on the in-memory database "MEMORY".
#pragma once

#include <filesystem>
#include <memory>

#include "engine/dataset/database.h"
#include "engine/sql/logic_tests/logic_test_engine.h"

namespace dud {
class TDUDQuery;
}

namespace logic_tests {

class ZavroEngine : public LogicEngine {
 public:
  // `directory` empty: the in-memory database; else a new database file there.
  explicit ZavroEngine(const std::filesystem::path& directory);
  ~ZavroEngine() override;

  std::string Name() const override { return "zavro"; }
  void Execute(const std::string& sql) override;
  std::vector<std::string> Query(const std::string& sql, const std::string& types) override;
  void Reopen() override;
  void SetTypeNameSynonyms(bool enabled) override { synonyms_ = enabled; }

 private:
  std::unique_ptr<dud::TDUDQuery> MakeQuery(const std::string& sql) const;

  dud::TDUDDatabase database_;
  bool onDisk_;
  bool synonyms_ = true;
};

}  // namespace logic_tests
