/*
 * Qt dialogs that the database engine shows in the till, through TTillDatabasePrompts. A password
 * request builds a new TDUDPassDialog on the active window each time, and message boxes are shown
 * the same way. One TfrmWait is made on the first StartWait and reused; each operation calls
 * Start, then Progress repeatedly, then Finish.
 */
#include "till/database_dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/dataset/database.h"

namespace till {

// The name label is laid out but given no text.
TDUDPassDialog::TDUDPassDialog(QWidget* parent) : QDialog(parent), password_(new QLineEdit(this)) {
  setWindowTitle("Database authentication");
  setModal(true);
  auto* name = new QLabel(this);
  name->setAlignment(Qt::AlignCenter);
  password_->setEchoMode(QLineEdit::Password);
  auto* ok = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QGridLayout(this);
  layout->addWidget(name, 0, 0, 1, 2);
  layout->addWidget(new QLabel("Password:", this), 1, 0);
  layout->addWidget(password_, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons, 2, 0, 1, 2);
}

bool TDUDPassDialog::Ask(dud::TDUDDatabase& database) {
  if (exec() != QDialog::Accepted) return false;
  // Only OK reaches this line; Cancel leaves the database's password as it was.
  database.SetPassword(password_->text().toStdString());
  return true;
}

TfrmWait::TfrmWait(QWidget* parent)
    : QDialog(parent, Qt::WindowStaysOnTopHint),
      message_(new QLabel("Wait...", this)),
      bar_(new QProgressBar(this)),
      abort_(new QPushButton("Abort", this)) {
  setWindowTitle("Please Wait...");
  setModal(true);  // every other window of the till waits while it is shown
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  bar_->setRange(0, 100);
  abort_->setDefault(true);
  auto* background = new QPushButton("Background Mode", this);
  // Only this button sets aborted_ and only Start clears it; Progress reports it to the running
  // operation.
  connect(abort_, &QPushButton::clicked, this, [this] { aborted_ = true; });
  // The operation keeps running; the form is hidden and every other visible top-level window is
  // minimized.
  connect(background, &QPushButton::clicked, this, [this] {
    hide();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window != this && window->isVisible()) window->showMinimized();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addWidget(bar_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(abort_);
  buttons->addWidget(background);
  layout->addLayout(buttons);
}

void TfrmWait::Start(const std::string& message) {
  message_->setText(QString::fromStdString(message));
  bar_->setValue(0);
  aborted_ = false;
  started_.start();
}

bool TfrmWait::Progress(int percent) {
  bar_->setValue(percent);
  // Started at 0 ms, Progress(30) at 600 ms shows the form, while Progress(60) at 600 ms or
  // Progress(30) at 200 ms does not. The wait cursor is set only when the form is shown.
  if (!isVisible() && started_.isValid() && started_.elapsed() >= kShowAfterMs && percent <= 50) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    show();
    abort_->setFocus();
  }
  // Without this, the Abort click would not be delivered while the operation runs.
  QApplication::processEvents();
  return !aborted_;
}

void TfrmWait::Finish() {
  if (isVisible()) {
    hide();
    QApplication::restoreOverrideCursor();
  }
  // An invalid timer keeps late Progress calls from showing the form until the next Start.
  started_.invalidate();
}

TTillDatabasePrompts::TTillDatabasePrompts() = default;
TTillDatabasePrompts::~TTillDatabasePrompts() = default;

bool TTillDatabasePrompts::RequestPassword(dud::TDUDDatabase& database) {
  TDUDPassDialog dialog(QApplication::activeWindow());
  return dialog.Ask(database);
}

bool TTillDatabasePrompts::Confirm(const std::string& question) {
  return QMessageBox::question(QApplication::activeWindow(), QString(), QString::fromStdString(question),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TTillDatabasePrompts::ShowInformation(const std::string& text) {
  QMessageBox::information(QApplication::activeWindow(), QString(), QString::fromStdString(text));
}

void TTillDatabasePrompts::ShowWarning(const std::string& text) {
  QMessageBox::warning(QApplication::activeWindow(), QString(), QString::fromStdString(text));
}

void TTillDatabasePrompts::StartWait(const std::string& message) {
  // Made without a parent and kept for later operations.
  if (!wait_) wait_ = std::make_unique<TfrmWait>();
  wait_->Start(message);
}

// Without a prior StartWait there is nothing to abort, so the operation continues.
bool TTillDatabasePrompts::WaitProgress(int percent) { return !wait_ || wait_->Progress(percent); }

void TTillDatabasePrompts::FinishWait() {
  if (wait_) wait_->Finish();
}

}  // namespace till
