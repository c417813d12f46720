// Setting, changing or removing the password of a database file, crash-safely: every table is
// copied, with its records and indexes, into a new file beside it ("<file>.tmp", encrypted with the
// new password or not at all), which replaces the file by one rename once it is complete and on
// disk. Until then the file is only read, so a change that fails or dies half-way leaves the file
// with its old password; the copy it leaves is removed when the file is next opened.
#pragma once

#include <string>

#include "engine/dataset/database.h"

namespace database_tool {

// The database (closed, its Password the current one) gets `newPassword`; an empty one leaves
// the file unencrypted. A file without a password is encrypted with Rijndael (256-bit key), an
// encrypted file keeps its algorithm. Raises when the file cannot be opened exclusively or a
// table does not copy; the file is then unchanged.
void ChangePassword(dud::TDUDDatabase& database, const std::string& newPassword);

}  // namespace database_tool
