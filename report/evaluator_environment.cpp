/*
 * Keeps named entries that expressions read by name, each holding either a fixed value or an
 * expression text. An entry with an expression builds its own evaluator on its first Value call,
 * over the environment's datasets and the environment itself, so its expression can name other
 * entries. SetExpression, SetValue and SetDataSets drop that evaluator, so the next Value call
 * prepares the expression again. Find scans the entries in order and compares names without regard
 * to ASCII case.
 */
#include "report/evaluator_environment.h"

#include <QCoreApplication>
#include <algorithm>
#include <stdexcept>

#include "engine/core/text.h"
#include "platform/db/value_text.h"
#include "report/clock_text.h"
#include "report/evaluator.h"

namespace rep {
namespace {

// Taken while the program loads, so that "AppStartTime" tells when it started.
const double kProgramStart = CurrentDateTimeValue();

}  // namespace

TRepEvEmbeddedFunction::TRepEvEmbeddedFunction(TRepEvEnvironment& environment, std::string name)
    : environment_(environment), name_(std::move(name)) {}

TRepEvEmbeddedFunction::~TRepEvEmbeddedFunction() = default;

void TRepEvEmbeddedFunction::SetExpression(std::string expression) {
  expression_ = std::move(expression);
  evaluator_.reset();
}

void TRepEvEmbeddedFunction::SetValue(TRepEvResult value) {
  value_ = std::move(value);
  // An empty expression marks a value entry, so clearing it makes Value return value_ again.
  expression_.clear();
  evaluator_.reset();
}

TRepEvResult TRepEvEmbeddedFunction::Value() {
  if (expression_.empty()) return value_;
  // running_ stays set while the expression is evaluated. An entry that reaches itself again, such
  // as A defined as B + 1 with B defined as A, therefore gets an error result instead of recursing
  // without end.
  if (running_) return TRepEvResult::Error("Recursive calls not allowed");
  if (evaluator_ == nullptr) {
    evaluator_ = std::make_unique<TRepEvaluator>(environment_.DataSets(), &environment_);
    evaluator_->Prepare(expression_);
  }
  running_ = true;
  TRepEvResult result = evaluator_->Value();
  running_ = false;
  return result;
}

void TRepEvEmbeddedFunction::Unprepare() { evaluator_.reset(); }

TRepEvEnvironment::TRepEvEnvironment() = default;

TRepEvEnvironment::~TRepEvEnvironment() = default;

TRepEvEmbeddedFunction* TRepEvEnvironment::Find(std::string_view name) const {
  for (const auto& entry : entries_) {
    if (dud::AsciiEqualIgnoringCase(entry->Name(), name)) return entry.get();
  }
  return nullptr;
}

TRepEvEmbeddedFunction& TRepEvEnvironment::Entry(std::string_view name) {
  // An existing name is reused, so setting a name twice changes one entry. A new entry is appended
  // with the name as given.
  if (TRepEvEmbeddedFunction* entry = Find(name)) return *entry;
  entries_.push_back(std::make_unique<TRepEvEmbeddedFunction>(*this, std::string(name)));
  return *entries_.back();
}

void TRepEvEnvironment::SetValue(std::string_view name, TRepEvResult value) { Entry(name).SetValue(std::move(value)); }

void TRepEvEnvironment::SetExpression(std::string_view name, std::string expression) {
  Entry(name).SetExpression(std::move(expression));
}

void TRepEvEnvironment::AddBuiltIn(std::string_view name, TRepEvResult value) {
  TRepEvEmbeddedFunction& entry = Entry(name);
  entry.SetValue(std::move(value));
  entry.SetBuiltIn(true);
}

void TRepEvEnvironment::Remove(std::string_view name) {
  const TRepEvEmbeddedFunction* entry = Find(name);
  if (entry == nullptr) return;
  if (entry->BuiltIn()) throw std::invalid_argument("the entry " + std::string(name) + " is built in");
  // Matches by the address that Find returned, so only that entry is destroyed.
  std::erase_if(entries_, [entry](const auto& owned) { return owned.get() == entry; });
}

TRepEvResult TRepEvEnvironment::Value(std::string_view name) const {
  TRepEvEmbeddedFunction* entry = Find(name);
  if (entry == nullptr) return TRepEvResult::Error(RepUnknownFunctionText(name));
  return entry->Value();
}

void TRepEvEnvironment::SetDataSets(std::vector<db::TDataSet*> dataSets) {
  dataSets_ = std::move(dataSets);
  for (const auto& entry : entries_) entry->Unprepare();
}

TRepEvEnvironment& GlobalEnvironment() {
  // Built on the first call and never deleted, so the returned reference stays valid until the
  // program ends.
  static TRepEvEnvironment* environment = [] {
    auto* built = new TRepEvEnvironment();
    built->AddBuiltIn("AppStartTime", ShortTimeText(kProgramStart));
    built->AddBuiltIn("AppStartDate", db::DateText(kProgramStart));
    built->AddBuiltIn("AppName", QCoreApplication::applicationName().toStdString());
    return built;
  }();
  return *environment;
}

}  // namespace rep
