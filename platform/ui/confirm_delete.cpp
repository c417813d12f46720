/*
 * Asks a question in a message box and deletes the current record only when the answer is OK.
 */
#include "platform/ui/confirm_delete.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/db/dataset.h"

namespace ui {

bool AskOkCancel(const QString& question) {
  // Cancel is the default button, so Enter alone does not confirm.
  return QMessageBox::question(QApplication::activeWindow(), QString(), question,
                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Ok;
}

void DeleteAfterConfirming(db::TDataSet& dataSet, const TConfirm& confirm) {
  if (confirm("Delete record?")) dataSet.Delete();
}

}  // namespace ui
