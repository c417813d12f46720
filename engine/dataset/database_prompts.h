// What opening a database may ask the user: a password, whether to repair a file that was not
// closed properly, and the notices around a repair. The application supplies the dialogs; the
// headless default answers no and shows nothing.
#pragma once

#include <memory>
#include <string>

namespace dud {

class TDUDDatabase;

class TDUDDatabasePrompts {
 public:
  virtual ~TDUDDatabasePrompts() = default;
  // The password dialog: true when the user confirmed, having set the database's Password.
  virtual bool RequestPassword(TDUDDatabase&) { return false; }
  // A yes/no question; true for yes.
  virtual bool Confirm(const std::string&) { return false; }
  virtual void ShowInformation(const std::string&) {}
  virtual void ShowWarning(const std::string&) {}
};

// The process's prompts (the headless default until the application sets its own).
TDUDDatabasePrompts& DatabasePrompts();
// Installs the application's prompts; none restores the headless default.
void SetDatabasePrompts(std::shared_ptr<TDUDDatabasePrompts> prompts);

}  // namespace dud
