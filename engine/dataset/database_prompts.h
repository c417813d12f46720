// What opening a database may ask the user: a password, whether to repair a file that was not
// closed properly, and the notices around a repair; and the wait form that long operations show
// when nobody handles their events. The application supplies the dialogs; the headless default
// answers no, shows nothing and never aborts.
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
  // The wait form: shown with a message while an operation runs, told its progress in percent,
  // hidden when it ends. WaitProgress answers false once the user asked to abort.
  virtual void StartWait(const std::string&) {}
  virtual bool WaitProgress(int) { return true; }
  virtual void FinishWait() {}
};

// The process's prompts (the headless default until the application sets its own).
TDUDDatabasePrompts& DatabasePrompts();
// Installs the application's prompts; none restores the headless default.
void SetDatabasePrompts(std::shared_ptr<TDUDDatabasePrompts> prompts);

}  // namespace dud
