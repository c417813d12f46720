// Files by name: existence, the read-only attribute, deleting, renaming and linking. Each answers with
// success or failure; the callers decide whether a failure is an error.
#pragma once

#include <string_view>

namespace os {

// True for an existing file that is not a directory.
bool FileExists(std::string_view name);
// The read-only attribute: an existing file that has no write permission bit at all, or that
// this process may not write (for example on a read-only mount).
bool IsFileReadOnly(std::string_view name);
// Clears every write permission bit, or gives the owner write permission back.
bool SetFileReadOnly(std::string_view name, bool readOnly);
bool DeleteFile(std::string_view name);
// Replaces an existing file of the new name, atomically, and makes the new name durable (the
// directory that holds it is synced). False when the rename, or the sync after it, failed.
bool RenameFile(std::string_view from, std::string_view to);
// Gives an existing file a second name, which must not exist yet, and makes it durable. False when
// the link, or the sync after it, failed (or the file system has no such links).
bool LinkFile(std::string_view existing, std::string_view newName);
// Makes the directory entries of the directory that holds the file durable: a file just created
// (or renamed) keeps its name across a power loss only once this succeeded.
bool SyncDirectoryOf(std::string_view fileName);

}  // namespace os
