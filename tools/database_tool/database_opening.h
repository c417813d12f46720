// How the subcommands reach a database file: a component of their own on the file, which asks for
// the password through the tool's context when the file is encrypted and leaves a file that was
// not closed properly as it is (repair is a subcommand of its own).
#pragma once

#include <functional>
#include <string>

#include "engine/dataset/database.h"
#include "tools/database_tool/tool_context.h"

namespace database_tool {

// Points the component at the file; raises std::runtime_error when there is no such file.
void PrepareDatabase(dud::TDUDDatabase& database, const std::string& fileName, ToolContext& context);

// Runs the action on a component of its own prepared on the file. Returns kDone, or kFailed after
// reporting the failure on the error stream as "zavro_database: <failure>: <message>".
int WithDatabase(const std::string& fileName, ToolContext& context, const std::string& failure,
                 const std::function<void(dud::TDUDDatabase&)>& action);

// A component name of its own for each database the tool opens.
std::string NewDatabaseName();

}  // namespace database_tool
