/*
 * Keeps the process's prompts in one function-local shared pointer, made on first use as the
 * headless default, so DatabasePrompts always has an object to return.
 */
#include "engine/dataset/database_prompts.h"

namespace dud {
namespace {

std::shared_ptr<TDUDDatabasePrompts>& InstalledPrompts() {
  static std::shared_ptr<TDUDDatabasePrompts> prompts = std::make_shared<TDUDDatabasePrompts>();
  return prompts;
}

}  // namespace

// After a later SetDatabasePrompts, this reference stays valid only while another owner still
// shares the object.
TDUDDatabasePrompts& DatabasePrompts() { return *InstalledPrompts(); }

void SetDatabasePrompts(std::shared_ptr<TDUDDatabasePrompts> prompts) {
  InstalledPrompts() = prompts ? std::move(prompts) : std::make_shared<TDUDDatabasePrompts>();
}

}  // namespace dud
