/*
 * Parses a logic-test script file into Records. The constructor loads every line up front,
 * dropping a trailing carriage return. Read then walks the lines with the cursor `at_`, which
 * ReadSql and ReadValues also advance over a record's SQL body and expected values. A skipif or
 * onlyif line adds a condition to the pending record, and a keyword line completes it. Unknown
 * lines raise runtime_error naming the file and line.
 */
#include "engine/sql/logic_tests/logic_test_script.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace logic_tests {
namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

class ScriptReader {
 public:
  explicit ScriptReader(const std::string& fileName) : fileName_(fileName) {
    std::ifstream in(fileName);
    if (!in) throw std::runtime_error("cannot read " + fileName);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
  }

  std::vector<Record> Read() {
    std::vector<Record> records;
    Record pending;
    while (at_ < lines_.size()) {
      const std::string& line = lines_[at_];
      const std::vector<std::string> words = Words(line);
      // `at_` is advanced before the body readers run, so `number` is the 1-based line of the
      // keyword and the body starts on the next line. For example, at_ 0 gives number 1 and the
      // SQL is read from lines_[1].
      const int number = static_cast<int>(++at_);
      if (words.empty() || words[0].starts_with("#") || words[0] == "hash-threshold") continue;
      if (words[0] == "halt") break;
      // Each skipif or onlyif line overwrites Line, and so does the record's own keyword line, so
      // a record reports the line of its keyword.
      pending.Line = number;
      if (words[0] == "skipif" || words[0] == "onlyif") {
        Require(words.size() == 2, number);
        (words[0] == "skipif" ? pending.SkipIf : pending.OnlyIf).push_back(words[1]);
        continue;
      }
      if (words[0] == "statement") {
        Require(words.size() >= 2 && (words[1] == "ok" || words[1] == "error"), number);
        pending.Kind = words[1] == "ok" ? RecordKind::StatementOk : RecordKind::StatementError;
        if (words.size() > 2)
          std::from_chars(words[2].data(), words[2].data() + words[2].size(), pending.ErrorCode);
        pending.Sql = ReadSql(false);
      } else if (words[0] == "query") {
        Require(words.size() >= 2, number);
        pending.Kind = RecordKind::Query;
        pending.Types = words[1];
        if (words.size() > 2) pending.Sort = SortOf(words[2], number);
        pending.Sql = ReadSql(true);
        // ReadSql stops at "----" without consuming it. ReadValues checks for that line and
        // returns no values when the SQL ended at a blank line or at the end of the file.
        pending.Expected = ReadValues();
      } else if (words[0] == "reopen") {
        pending.Kind = RecordKind::Reopen;
      } else if (words[0] == "set" && words.size() == 3 && words[1] == "TypeNameSynonyms") {
        pending.Kind = RecordKind::SetSynonyms;
        pending.Synonyms = words[2] == "on";
      } else {
        Require(false, number);
      }
      records.push_back(std::move(pending));
      // The moved-from record is reset, so the next record starts with no conditions and with
      // default fields.
      pending = Record();
    }
    return records;
  }

 private:
  void Require(bool condition, int line) const {
    if (!condition) throw std::runtime_error(fileName_ + ":" + std::to_string(line) + ": unknown record");
  }
  SortMode SortOf(const std::string& word, int line) const {
    if (word == "nosort") return SortMode::None;
    if (word == "rowsort") return SortMode::Rows;
    if (word == "valuesort") return SortMode::Values;
    Require(false, line);
    // This return is never reached, because Require(false, ...) throws; it only gives every path a
    // return value.
    return SortMode::None;
  }
  // SQL lines up to a blank line, or up to "----" for a query.
  std::string ReadSql(bool query) {
    std::string sql;
    for (; at_ < lines_.size() && !lines_[at_].empty(); ++at_) {
      if (query && lines_[at_] == "----") break;
      sql += (sql.empty() ? "" : "\n") + lines_[at_];
    }
    return sql;
  }
  std::vector<std::string> ReadValues() {
    std::vector<std::string> values;
    if (at_ >= lines_.size() || lines_[at_] != "----") return values;
    // Values run from the line after "----" up to the next blank line or the end of the file.
    for (++at_; at_ < lines_.size() && !lines_[at_].empty(); ++at_) values.push_back(lines_[at_]);
    return values;
  }

  std::string fileName_;
  std::vector<std::string> lines_;
  size_t at_ = 0;
};

}  // namespace

bool Record::RunsOn(const std::string& engine) const {
  // A matching skipif wins even over a matching onlyif. A record with no onlyif runs on every
  // engine it does not skip.
  if (std::ranges::find(SkipIf, engine) != SkipIf.end()) return false;
  return OnlyIf.empty() || std::ranges::find(OnlyIf, engine) != OnlyIf.end();
}

std::vector<Record> ReadScript(const std::string& fileName) {
  return ScriptReader(fileName).Read();
}

}  // namespace logic_tests
