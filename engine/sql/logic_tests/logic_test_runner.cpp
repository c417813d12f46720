// Runs one logic-test script on the engine, twice: on a new database file and on the in-memory
// database. Each run has SQLite beside it, running every record that is not marked for the engine
// alone: a query must give the expected values on both. Prints every mismatch; the exit status is
// the number of failed records (at most 100), so CTest fails the script when any record does.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <random>

#include "engine/dataset/local_session.h"
#include "engine/sql/logic_tests/logic_test_script.h"
#include "engine/sql/logic_tests/sqlite_engine.h"
#include "engine/sql/logic_tests/zavro_engine.h"

namespace logic_tests {
namespace {

namespace fs = std::filesystem;

// A directory of its own for the run's database file, removed afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::random_device random;
    path_ =
        fs::temp_directory_path() / ("zavro_logic_" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::string> Sorted(std::vector<std::string> values, const Record& record) {
  const size_t width = std::max<size_t>(record.Types.size(), 1);
  if (record.Sort == SortMode::Values) {
    std::ranges::sort(values);
  } else if (record.Sort == SortMode::Rows && values.size() % width == 0) {
    std::vector<std::vector<std::string>> rows;
    for (size_t at = 0; at < values.size(); at += width)
      rows.emplace_back(values.begin() + at, values.begin() + at + width);
    std::ranges::sort(rows);
    values.clear();
    for (auto& row : rows) values.insert(values.end(), row.begin(), row.end());
  }
  return values;
}

std::string Joined(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) text += "\n    " + value;
  return text.empty() ? "\n    (no rows)" : text;
}

class ScriptRun {
 public:
  ScriptRun(const std::string& fileName, const std::string& storage)
      : fileName_(fileName), storage_(storage) {}

  // Runs every record on each engine it is meant for; returns the number of failures.
  int Run(const std::vector<Record>& records, const std::vector<LogicEngine*>& engines) {
    for (const Record& record : records)
      for (LogicEngine* engine : engines)
        if (record.RunsOn(engine->Name())) RunRecord(record, *engine);
    return failures_;
  }

 private:
  void Fail(const Record& record, const LogicEngine& engine, const std::string& what) {
    ++failures_;
    std::cerr << fileName_ << ":" << record.Line << ": [" << engine.Name() << ", " << storage_ << "] " << what
              << "\n  " << record.Sql << "\n";
  }

  void RunRecord(const Record& record, LogicEngine& engine) {
    switch (record.Kind) {
      case RecordKind::Reopen:
        engine.Reopen();
        return;
      case RecordKind::SetSynonyms:
        engine.SetTypeNameSynonyms(record.Synonyms);
        return;
      case RecordKind::StatementOk:
        try {
          engine.Execute(record.Sql);
        } catch (const EngineFailure& e) {
          Fail(record, engine, std::string("statement failed: ") + e.what());
        }
        return;
      case RecordKind::StatementError:
        try {
          engine.Execute(record.Sql);
          Fail(record, engine, "statement succeeded, an error was expected");
        } catch (const EngineFailure& e) {
          const bool codeMatters = record.ErrorCode != 0 && engine.Name() == "zavro";
          if (codeMatters && e.Code != record.ErrorCode)
            Fail(record, engine,
                 "error " + std::to_string(e.Code) + " instead of " + std::to_string(record.ErrorCode) +
                     ": " + e.what());
        }
        return;
      case RecordKind::Query:
        try {
          const std::vector<std::string> got = Sorted(engine.Query(record.Sql, record.Types), record);
          if (got != record.Expected)
            Fail(record, engine, "expected:" + Joined(record.Expected) + "\n  got:" + Joined(got));
        } catch (const EngineFailure& e) {
          Fail(record, engine, std::string("query failed: ") + e.what());
        }
        return;
    }
  }

  std::string fileName_;
  std::string storage_;
  int failures_ = 0;
};

int RunScript(const std::string& fileName) {
  const std::vector<Record> records = ReadScript(fileName);
  int failures = 0;
  {
    ScratchDirectory directory;
    ZavroEngine zavro(directory.Path());
    SqliteEngine sqlite;
    failures += ScriptRun(fileName, "file").Run(records, {&zavro, &sqlite});
  }
  {
    ZavroEngine zavro({});
    SqliteEngine sqlite;
    failures += ScriptRun(fileName, "memory").Run(records, {&zavro, &sqlite});
  }
  std::cout << fileName << ": " << records.size() << " records, " << failures << " failed\n";
  return std::min(failures, 100);
}

}  // namespace
}  // namespace logic_tests

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " script.test\n";
    return 2;
  }
  dud::InitEngineDatabases();
  try {
    return logic_tests::RunScript(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << "\n";
    return 101;
  }
}
