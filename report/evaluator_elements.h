// The elements of a prepared report expression other than the library functions: fixed values,
// operators, the negation, dataset fields and named entries of an environment.
#pragma once

#include <string>

#include "report/evaluator_list.h"
#include "report/evaluator_operators.h"

namespace db {
class TDataSet;
}

namespace rep {

class TRepEvEnvironment;

// A number fixed when the expression was prepared.
class TRepEvElementConstant : public TRepEvElement {
 public:
  explicit TRepEvElementConstant(TRepEvResult value) : value_(std::move(value)) {}
  TRepEvResult Value(TRepFiFo&) override { return value_; }

 private:
  TRepEvResult value_;
};

// A quoted string fixed when the expression was prepared.
class TRepEvElementString : public TRepEvElementConstant {
 public:
  explicit TRepEvElementString(std::string text) : TRepEvElementConstant(TRepEvResult(std::move(text))) {}
};

// A part of the text that could not be read; evaluating gives the error.
class TRepEvElementError : public TRepEvElementConstant {
 public:
  explicit TRepEvElementError(std::string message) : TRepEvElementConstant(TRepEvResult::Error(std::move(message))) {}
};

// Closes the arguments of a function.
class TRepEvElementArgumentEnd : public TRepEvElement {
 public:
  TRepEvResult Value(TRepFiFo&) override { return TRepEvResult::Error("Misplaced end of arguments"); }
  bool IsArgumentEnd() const override { return true; }
};

// Applies its operator to the next two results: the left operand, then the right one.
class TRepEvElementOperator : public TRepEvElement {
 public:
  explicit TRepEvElementOperator(TRepEvOperator op) : op_(op) {}
  TRepEvResult Value(TRepFiFo& list) override;

 private:
  TRepEvOperator op_;
};

// The negation of the next result, which must be a boolean.
class TRepEvElementNot : public TRepEvElement {
 public:
  TRepEvResult Value(TRepFiFo& list) override { return ApplyNot(list.EvaluateNext()); }
};

// The current value of a field of a dataset. The field is found again at each evaluation, so a
// dataset that rebuilds its fields when it reopens is still read correctly.
class TRepEvElementDataField : public TRepEvElement {
 public:
  TRepEvElementDataField(db::TDataSet& dataSet, std::string fieldName)
      : dataSet_(dataSet), fieldName_(std::move(fieldName)) {}
  // Strings as strings; integer, small-integer, word, auto-increment and 64-bit integer fields as
  // integers (a 64-bit value beyond 32 bits as a float); float, currency and BCD fields as floats;
  // booleans as booleans; dates and times as their display text. Any other type, and any failure
  // to read, gives an error result.
  TRepEvResult Value(TRepFiFo& list) override;

 private:
  db::TDataSet& dataSet_;
  std::string fieldName_;
};

// The value of a named entry of an environment (looked up at each evaluation).
class TRepEvElementWrapper : public TRepEvElement {
 public:
  TRepEvElementWrapper(TRepEvEnvironment& environment, std::string name)
      : environment_(environment), name_(std::move(name)) {}
  TRepEvResult Value(TRepFiFo& list) override;

 private:
  TRepEvEnvironment& environment_;
  std::string name_;
};

}  // namespace rep
