/*
 * Prepares database components on a file for the subcommands. Each component gets a unique name,
 * the file must exist, a needed repair is declined, and an encrypted file's password is asked for
 * through the context. WithDatabase ties these steps together and turns any std::exception into a
 * report on the error stream and kFailed.
 */
#include "tools/database_tool/database_opening.h"

#include <atomic>
#include <filesystem>
#include <stdexcept>

namespace database_tool {

std::string NewDatabaseName() {
  // The counter is atomic so names stay distinct across threads. The first name ends in 1.
  static std::atomic<int> count{0};
  return "ZavroDatabaseTool" + std::to_string(++count);
}

void PrepareDatabase(dud::TDUDDatabase& database, const std::string& fileName, ToolContext& context) {
  if (!std::filesystem::is_regular_file(fileName))
    throw std::runtime_error("Het bestand " + fileName + " bestaat niet");
  database.SetDatabaseName(database.Name());
  database.SetDatabaseFileName(fileName);
  database.SetSilentMode(true);
  // Repair is declined, so opening leaves a badly closed file as it is.
  database.OnNeedRepair = [](dud::TDUDDatabase&, bool& repair) { repair = false; };
  // fileName is copied into the handler, but context is captured by reference, so the context must
  // outlive the component.
  database.OnPassword = [&context, fileName](dud::TDUDDatabase& opened, bool& continueOpening) {
    // Opening stops unless a password comes back. A missing askPassword callback or an empty
    // answer both end the opening.
    continueOpening = false;
    if (!context.askPassword) return;
    const std::optional<std::string> password = context.askPassword("Wachtwoord van " + fileName + ": ");
    if (!password) return;
    opened.SetPassword(*password);
    continueOpening = true;
  };
}

int WithDatabase(const std::string& fileName, ToolContext& context, const std::string& failure,
                 const std::function<void(dud::TDUDDatabase&)>& action) {
  try {
    // The component is destroyed as the exception leaves the try block, before the failure is
    // reported.
    dud::TDUDDatabase database(nullptr, NewDatabaseName());
    PrepareDatabase(database, fileName, context);
    action(database);
  } catch (const std::exception& e) {
    context.err << "zavro_database: " << failure << ": " << e.what() << "\n";
    return kFailed;
  }
  return kDone;
}

}  // namespace database_tool
