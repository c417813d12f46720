// An SQL engine a logic-test script runs on, and the text form of the values it yields.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace logic_tests {

// A statement or query the engine refused; `Code` is the engine's error code (0 when it has none).
class EngineFailure : public std::runtime_error {
 public:
  EngineFailure(const std::string& message, int32_t code) : std::runtime_error(message), Code(code) {}
  int32_t Code;
};

class LogicEngine {
 public:
  virtual ~LogicEngine() = default;
  // The name records select engines by ("zavro", "sqlite").
  virtual std::string Name() const = 0;
  // Both raise EngineFailure.
  virtual void Execute(const std::string& sql) = 0;
  // The result's values row by row, each column formatted by its letter in `types`.
  virtual std::vector<std::string> Query(const std::string& sql, const std::string& types) = 0;
  // Closes and opens the database again; nothing for one that lives in memory.
  virtual void Reopen() {}
  virtual void SetTypeNameSynonyms(bool enabled) { (void)enabled; }
};

// The text forms both engines' values are compared in.
std::string IntegerText(int64_t value);
// Three decimals, rounded; "-0.000" is written "0.000".
std::string RealText(double value);
std::string TextText(const std::string& value);
inline const char* kNullText = "NULL";

}  // namespace logic_tests
