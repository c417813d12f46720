// Deleting a record only after the user confirmed it. A control that deletes holds the question as
// a replaceable function, so that callers and tests can answer it themselves.
#pragma once

#include <QString>
#include <functional>

namespace db {
class TDataSet;
}

namespace ui {

// Asks `question`, offering OK and Cancel; true for OK.
using TConfirm = std::function<bool(const QString& question)>;

// Shows the question in a message box.
bool AskOkCancel(const QString& question);

// Deletes the dataset's current record when `confirm` answers "Delete record?" with OK.
void DeleteAfterConfirming(db::TDataSet& dataSet, const TConfirm& confirm);

}  // namespace ui
