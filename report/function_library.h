// The functions report expressions can call, by upper-case name. Each entry has a description and
// an argument string for design tools: a category digit, then one letter per argument (V any,
// N numeric, S string, B boolean).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "report/evaluator_list.h"

namespace rep {

// A library function in a prepared expression: it evaluates its arguments up to the argument end,
// lets an aggregate function take them in while the list takes an aggregate step, and computes
// its result from them.
class TRepEvElementFunction : public TRepEvElement {
 public:
  using TArguments = std::vector<TRepEvResult>;

  TRepEvResult Value(TRepFiFo& list) final;

 protected:
  // Takes in the values of one aggregate step.
  virtual void Aggregate(const TArguments&) {}
  virtual TRepEvResult Calculate(const TArguments& arguments) = 0;
};

struct TRepFunctionEntry {
  std::string name;
  std::string description;
  std::string arguments;
  std::function<std::unique_ptr<TRepEvElementFunction>()> create;
};

class TRepFunctionLibrary {
 public:
  template <class TFunction>
  void Add(std::string name, std::string description, std::string arguments) {
    entries_.push_back({std::move(name), std::move(description), std::move(arguments),
                        [] { return std::make_unique<TFunction>(); }});
  }
  // Null for an unknown name; the name is compared in upper case.
  const TRepFunctionEntry* Find(std::string_view name) const;
  const std::vector<TRepFunctionEntry>& Entries() const { return entries_; }

 private:
  std::vector<TRepFunctionEntry> entries_;
};

// The library, built on first use.
const TRepFunctionLibrary& FunctionLibrary();

// The parts of the library, each defined with its functions.
void AddScalarFunctions(TRepFunctionLibrary& library);
void AddAggregateFunctions(TRepFunctionLibrary& library);

// "Wrong arguments for %s".
TRepEvResult WrongArguments(std::string_view function);

}  // namespace rep
