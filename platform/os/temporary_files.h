// Temporary files: the directory they live in and names nobody else uses.
#pragma once

#include <string>
#include <string_view>

namespace os {

constexpr std::string_view kTemporaryPrefix = "DUD";

// $TMPDIR when it names a directory, else /tmp; without a trailing slash.
std::string TemporaryDirectory();
// Creates an empty file with a unique name ("DUD" and six random characters) in the temporary
// directory and returns its full name; the file stays, reserving the name for the caller.
// Failure raises the file-creation error.
std::string TemporaryFileName();
// The same, opening the file instead: returns the descriptor (or -1 with `error` set), `name`
// receives its name.
int CreateUniqueFile(std::string& name, int& error);

}  // namespace os
