// The subcommands of zavro_database, each in a file of its own.
#pragma once

#include "tools/database_tool/tool_context.h"

namespace database_tool {

// create FILE [--demo]: a new till database, with what every café starts from or a demo café.
int CreateCommand(const Arguments& arguments, ToolContext& context);
// check FILE: walks every page, table, record, BLOB and index; exit code 1 when anything is damaged.
int CheckCommand(const Arguments& arguments, ToolContext& context);
// backup FILE COPY: a consistent copy, also while the till works in the file.
int BackupCommand(const Arguments& arguments, ToolContext& context);
// repair FILE: rebuilds the file from what can be read of it.
int RepairCommand(const Arguments& arguments, ToolContext& context);
// shop FILE --name ... : the shop's name, address and numbers that the settings screen shows.
int ShopCommand(const Arguments& arguments, ToolContext& context);
// password FILE [--algoritme N]: sets, changes or removes the encryption password.
int PasswordCommand(const Arguments& arguments, ToolContext& context);
// convert FILE [--versie-4.9]: rewrites the file in the sealed format (or back to version 4.9).
int ConvertCommand(const Arguments& arguments, ToolContext& context);

// Said whenever a file is, or stays, encrypted with single DES.
inline constexpr const char* kWeakCipherWarning =
    "zavro_database: let op: DES (algoritme 2) heeft een sleutel van 56 bits en is in korte tijd te "
    "kraken; kies een ander algoritme met zavro_database password BESTAND --algoritme 1\n";

}  // namespace database_tool
