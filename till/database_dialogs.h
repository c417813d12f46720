// The database engine's dialogs in the till: the password request, the repair question and its
// notices, and the wait form of long database operations. The engine asks through its prompts
// interface; the program installs these (tests and tools keep the headless default).
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <memory>
#include <string>

#include "engine/dataset/database_prompts.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace till {

// "Database authentication": a name label (left empty), "Password:" and an edit showing '*'; OK
// (the default button) copies the edit's text into the database's Password.
class TDUDPassDialog : public QDialog {
 public:
  explicit TDUDPassDialog(QWidget* parent = nullptr);
  // Shows the dialog modally; true when OK was pressed, the password then set on the database.
  bool Ask(dud::TDUDDatabase& database);

 private:
  QLineEdit* password_;
};

// "Please Wait...": a message, a progress bar 0..100, "Abort" (default and cancel button) and
// "Background Mode". It appears only when an operation still runs half a second after it started
// and is not past half-way, so short operations never flash it.
class TfrmWait : public QDialog {
 public:
  explicit TfrmWait(QWidget* parent = nullptr);
  void Start(const std::string& message);
  // Sets the bar and lets the application process its events; false once "Abort" was pressed.
  bool Progress(int percent);
  void Finish();
  QPushButton& AbortButton() const { return *abort_; }
  QLabel& Message() const { return *message_; }

 private:
  static constexpr qint64 kShowAfterMs = 500;
  QLabel* message_;
  QProgressBar* bar_;
  QPushButton* abort_;
  QElapsedTimer started_;
  bool aborted_ = false;
};

class TTillDatabasePrompts : public dud::TDUDDatabasePrompts {
 public:
  TTillDatabasePrompts();
  ~TTillDatabasePrompts() override;
  bool RequestPassword(dud::TDUDDatabase& database) override;
  bool Confirm(const std::string& question) override;
  void ShowInformation(const std::string& text) override;
  void ShowWarning(const std::string& text) override;
  void StartWait(const std::string& message) override;
  bool WaitProgress(int percent) override;
  void FinishWait() override;

 private:
  std::unique_ptr<TfrmWait> wait_;
};

// Installs the till's prompts for the life of the object (inside the life of the application).
class TDatabaseDialogsInstalled {
 public:
  TDatabaseDialogsInstalled() { dud::SetDatabasePrompts(std::make_shared<TTillDatabasePrompts>()); }
  ~TDatabaseDialogsInstalled() { dud::SetDatabasePrompts(nullptr); }
  TDatabaseDialogsInstalled(const TDatabaseDialogsInstalled&) = delete;
  TDatabaseDialogsInstalled& operator=(const TDatabaseDialogsInstalled&) = delete;
};

}  // namespace till
