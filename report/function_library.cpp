/*
 * Evaluates library function calls and looks functions up by name in the single library, which is
 * built on first use.
 */
#include "report/function_library.h"

#include "engine/core/text.h"

namespace rep {

TRepEvResult TRepEvElementFunction::Value(TRepFiFo& list) {
  TArguments arguments;
  while (!list.AtArgumentEnd()) arguments.push_back(list.EvaluateNext());
  // Skipping the end marker leaves the list at the element after this call.
  list.SkipArgumentEnd();
  // During an aggregate step the arguments are also taken in; a result is computed either way.
  if (list.Aggregating()) Aggregate(arguments);
  return Calculate(arguments);
}

const TRepFunctionEntry* TRepFunctionLibrary::Find(std::string_view name) const {
  // Only the looked-up name is upper-cased, so an entry matches only if it was added with an
  // upper-case name.
  const std::string upper = dud::AsciiUpperCase(name);
  for (const TRepFunctionEntry& entry : entries_) {
    if (entry.name == upper) return &entry;
  }
  return nullptr;
}

const TRepFunctionLibrary& FunctionLibrary() {
  // Built once on the first call, scalar functions before aggregate ones; a static local is
  // initialised only once even with concurrent callers.
  static const TRepFunctionLibrary library = [] {
    TRepFunctionLibrary built;
    AddScalarFunctions(built);
    AddAggregateFunctions(built);
    return built;
  }();
  return library;
}

TRepEvResult WrongArguments(std::string_view function) {
  return TRepEvResult::Error("Wrong arguments for " + std::string(function));
}

}  // namespace rep
