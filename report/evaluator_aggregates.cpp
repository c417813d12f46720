// The library's aggregate functions. They take in their argument once per aggregate step (one
// record of the report) and keep what they gathered between evaluations until they are reset;
// an ordinary evaluation only reads it. A wrong argument makes the aggregate an error until reset.
#include <compare>
#include <limits>
#include <optional>

#include "report/evaluator_operators.h"
#include "report/function_library.h"

namespace rep {
namespace {

using TArguments = TRepEvElementFunction::TArguments;

class TRepEvAggregate : public TRepEvElementFunction {
 public:
  bool IsAggregate() const override { return true; }
};

// A running sum: the first value fixes its kind; an integer sum becomes a float when a float is
// added or when it leaves 32 bits, so no part of a value is lost.
class TRunningSum {
 public:
  // False for a value that cannot be added (the sum then holds nothing new).
  bool Add(const TRepEvResult& value) {
    if (!value.IsNumeric()) return false;
    sum_ = sum_ ? ApplyOperator(TRepEvOperator::Add, *sum_, value) : value;
    ++count_;
    return true;
  }
  // The integer 0 before any value.
  TRepEvResult Sum() const { return sum_.value_or(TRepEvResult(int32_t{0})); }
  int Count() const { return count_; }
  void Reset() {
    sum_.reset();
    count_ = 0;
  }

 private:
  std::optional<TRepEvResult> sum_;
  int count_ = 0;
};

// SUM and AVERAGE: one numeric argument per step.
class TRepEvSumBase : public TRepEvAggregate {
 protected:
  explicit TRepEvSumBase(const char* name) : name_(name) {}
  virtual TRepEvResult Result(const TRunningSum& sum) const = 0;

 private:
  void Aggregate(const TArguments& arguments) override {
    if (error_) return;
    if (arguments.size() == 1 && arguments[0].IsError()) {
      error_ = arguments[0];
    } else if (arguments.size() != 1 || !sum_.Add(arguments[0])) {
      error_ = WrongArguments(name_);
    }
  }
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (arguments.size() != 1) return WrongArguments(name_);
    return error_ ? *error_ : Result(sum_);
  }
  void Reset() override {
    sum_.Reset();
    error_.reset();
  }

  const char* name_;
  TRunningSum sum_;
  std::optional<TRepEvResult> error_;
};

class TRepEvSumFunction : public TRepEvSumBase {
 public:
  TRepEvSumFunction() : TRepEvSumBase("SUM") {}

 private:
  TRepEvResult Result(const TRunningSum& sum) const override { return sum.Sum(); }
};

class TRepEvAverageFunction : public TRepEvSumBase {
 public:
  TRepEvAverageFunction() : TRepEvSumBase("AVERAGE") {}

 private:
  TRepEvResult Result(const TRunningSum& sum) const override {
    if (sum.Count() == 0) return 0.0;
    return sum.Sum().AsNumber() / sum.Count();
  }
};

class TRepEvCountFunction : public TRepEvAggregate {
  void Aggregate(const TArguments& arguments) override {
    if (arguments.empty()) ++count_;
  }
  TRepEvResult Calculate(const TArguments& arguments) override {
    if (!arguments.empty()) return TRepEvResult::Error("COUNT - Too many arguments");
    return count_;
  }
  void Reset() override { count_ = 0; }

  int32_t count_ = 0;
};

// MAX and MIN: the first value is held whatever its kind; a later one is compared in the kind of
// the held value (numbers as numbers, strings byte by byte with the other value's text form,
// booleans false before true) and replaces it when it comes later (earlier) in that order.
class TRepEvExtremeBase : public TRepEvAggregate {
 protected:
  TRepEvExtremeBase(const char* name, bool largest) : name_(name), largest_(largest) {}

 private:
  void Aggregate(const TArguments& arguments) override {
    if (held_ && held_->IsError()) return;
    if (arguments.size() != 1) {
      held_ = WrongArguments(name_);
    } else if (!held_ || arguments[0].IsError()) {
      held_ = arguments[0];
    } else {
      TakeIn(arguments[0]);
    }
  }

  void TakeIn(const TRepEvResult& value) {
    std::partial_ordering order = std::partial_ordering::unordered;
    TRepEvResult converted = value;
    if (held_->IsNumeric() && value.IsNumeric()) {
      order = value.AsNumber() <=> held_->AsNumber();
    } else if (held_->Kind() == TRepEvKind::String) {
      converted = value.Text();
      order = converted.AsString().compare(held_->AsString()) <=> 0;
    } else if (held_->Kind() == TRepEvKind::Boolean && value.Kind() == TRepEvKind::Boolean) {
      order = value.AsBoolean() <=> held_->AsBoolean();
    } else {
      held_ = WrongArguments(name_);  // a number and a string or boolean have no common order
      return;
    }
    if (largest_ ? order > 0 : order < 0) held_ = converted;
  }

  TRepEvResult Calculate(const TArguments& arguments) override {
    if (arguments.size() != 1) return WrongArguments(name_);
    return held_.value_or(TRepEvResult(int32_t{0}));
  }
  void Reset() override { held_.reset(); }

  const char* name_;
  bool largest_;
  std::optional<TRepEvResult> held_;
};

class TRepEvMaxFunction : public TRepEvExtremeBase {
 public:
  TRepEvMaxFunction() : TRepEvExtremeBase("MAX", true) {}
};

class TRepEvMinFunction : public TRepEvExtremeBase {
 public:
  TRepEvMinFunction() : TRepEvExtremeBase("MIN", false) {}
};

}  // namespace

void AddAggregateFunctions(TRepFunctionLibrary& library) {
  library.Add<TRepEvSumFunction>("SUM", "SUM(Number): the sum over the records", "3N");
  library.Add<TRepEvCountFunction>("COUNT", "COUNT: the number of records", "3");
  library.Add<TRepEvMaxFunction>("MAX", "MAX(Value): the largest value over the records", "3V");
  library.Add<TRepEvMinFunction>("MIN", "MIN(Value): the smallest value over the records", "3V");
  library.Add<TRepEvAverageFunction>("AVERAGE", "AVERAGE(Number): the average over the records", "3N");
}

}  // namespace rep
