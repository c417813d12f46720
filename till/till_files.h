// Where the till keeps its files: the database "zavro.dud" and the machine's settings "zavro.ini".
//
// They lie beside the program wherever that directory can be written (a till unpacked in a folder of
// its own). An installed program's directory (under /usr) cannot or must not be written, so there
// they lie in the user's data directory, $XDG_DATA_HOME/zavro (by default ~/.local/share/zavro), where the first start creates a
// new database: with the starter data of a new café, or with the demo café when asked. A database
// named on the command line is opened where it is and must exist: a mistyped name must not start
// the till on an empty database.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "till/program_options.h"

namespace till {

struct TTillFiles {
  // Holds zavro.ini, and zavro.dud unless another database was named.
  std::filesystem::path directory;
  std::filesystem::path databaseFile;
  // Whether `directory` is the user's data directory rather than the program's.
  bool inDataDirectory = false;
  // Whether the database was named on the command line.
  bool named = false;

  // The path the rest of the till is given as the program's own: it finds the files beside it.
  std::string HomePath() const { return (directory / "zavro").string(); }
};

// $XDG_DATA_HOME/zavro when that variable holds an absolute path, else $HOME/.local/share/zavro;
// nullopt when neither is set.
std::optional<std::filesystem::path> DataDirectory(const char* xdgDataHome, const char* home);

// The till's files for the program at `executablePath`. Throws std::runtime_error (a Dutch message)
// when the program's directory is not writable and there is no data directory.
TTillFiles ChooseTillFiles(const std::string& executablePath, bool programDirectoryWritable,
                           const std::optional<std::filesystem::path>& dataDirectory,
                           const TProgramOptions& options);

// The same for this process: whether the program's directory may be written (not under /usr, and
// writable for this user) and the data directory from the environment.
TTillFiles TillFilesOfThisProcess(const std::string& executablePath, const TProgramOptions& options);

// Makes the database ready to open: in the data directory a missing one is created (the directory
// too), with the demo café when `demo`; a named database must exist. An existing file is never
// touched. Throws std::runtime_error (a Dutch message) otherwise; a half-made file is removed.
void PrepareDatabase(const TTillFiles& files, bool demo);

}  // namespace till
