// Named entries that report expressions can use by name: a report's Functions (with the page
// number, column number and report title that a run keeps current) and one global environment
// (the program's start time and date and its name). An entry holds either a value or an expression
// text that it evaluates with an evaluator of its own. Names ignore letter case.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/ev_result.h"

namespace db {
class TDataSet;
}

namespace rep {

class TRepEvaluator;
class TRepEvEnvironment;

class TRepEvEmbeddedFunction {
 public:
  TRepEvEmbeddedFunction(TRepEvEnvironment& environment, std::string name);
  ~TRepEvEmbeddedFunction();
  TRepEvEmbeddedFunction(const TRepEvEmbeddedFunction&) = delete;
  TRepEvEmbeddedFunction& operator=(const TRepEvEmbeddedFunction&) = delete;

  const std::string& Name() const { return name_; }
  // The expression text; empty for an entry that holds a value.
  const std::string& Expression() const { return expression_; }
  void SetExpression(std::string expression);
  void SetValue(TRepEvResult value);
  // Entries the environment always has cannot be removed.
  bool BuiltIn() const { return builtIn_; }
  void SetBuiltIn(bool builtIn) { builtIn_ = builtIn; }

  // The value, or the expression evaluated now. An entry whose expression is being evaluated
  // (it names itself, directly or through other entries) gives "Recursive calls not allowed".
  TRepEvResult Value();
  // The expression is prepared again before its next evaluation (the datasets changed).
  void Unprepare();

 private:
  TRepEvEnvironment& environment_;
  std::string name_;
  std::string expression_;
  TRepEvResult value_;
  bool builtIn_ = false;
  bool running_ = false;
  std::unique_ptr<TRepEvaluator> evaluator_;
};

class TRepEvEnvironment {
 public:
  TRepEvEnvironment();
  ~TRepEvEnvironment();
  TRepEvEnvironment(const TRepEvEnvironment&) = delete;
  TRepEvEnvironment& operator=(const TRepEvEnvironment&) = delete;

  // Adds the entry or changes it.
  void SetValue(std::string_view name, TRepEvResult value);
  void SetExpression(std::string_view name, std::string expression);
  // Adds an entry that cannot be removed.
  void AddBuiltIn(std::string_view name, TRepEvResult value);
  // Removes an entry; a built-in one stays (std::invalid_argument).
  void Remove(std::string_view name);

  // Null for an unknown name.
  TRepEvEmbeddedFunction* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  int Count() const { return static_cast<int>(entries_.size()); }
  // The entry's value; an unknown name gives the error result "Unknown function : <name>".
  TRepEvResult Value(std::string_view name) const;

  // The datasets whose fields the entries' expressions may name; the expressions are prepared
  // again before their next evaluation.
  const std::vector<db::TDataSet*>& DataSets() const { return dataSets_; }
  void SetDataSets(std::vector<db::TDataSet*> dataSets);

 private:
  TRepEvEmbeddedFunction& Entry(std::string_view name);

  std::vector<std::unique_ptr<TRepEvEmbeddedFunction>> entries_;
  std::vector<db::TDataSet*> dataSets_;
};

// The environment every expression falls back on: "AppStartTime" and "AppStartDate" (when the
// program started, in the locale's short time and date formats) and "AppName" (the application's
// name).
TRepEvEnvironment& GlobalEnvironment();

}  // namespace rep
