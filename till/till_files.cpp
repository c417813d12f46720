#include "till/till_files.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "till/data/data_module.h"
#include "till/data/till_database.h"

namespace till {

namespace fs = std::filesystem;

std::optional<fs::path> DataDirectory(const char* xdgDataHome, const char* home) {
  // Only an absolute XDG_DATA_HOME counts; a relative one is ignored, as desktop programs do.
  if (xdgDataHome != nullptr && fs::path(xdgDataHome).is_absolute()) return fs::path(xdgDataHome) / "zavro";
  if (home != nullptr && *home != '\0') return fs::path(home) / ".local" / "share" / "zavro";
  return std::nullopt;
}

TTillFiles ChooseTillFiles(const std::string& executablePath, bool programDirectoryWritable,
                           const std::optional<fs::path>& dataDirectory, const TProgramOptions& options) {
  TTillFiles files;
  if (programDirectoryWritable) {
    files.directory = fs::path(executablePath).parent_path();
  } else if (dataDirectory) {
    files.directory = *dataDirectory;
    files.inDataDirectory = true;
  } else {
    throw std::runtime_error("De map van het programma is niet beschrijfbaar en HOME noch XDG_DATA_HOME is gezet: "
                             "de kassa weet niet waar haar gegevens horen.");
  }
  files.named = !options.databaseFile.empty();
  files.databaseFile = files.named ? fs::path(options.databaseFile) : files.directory / TDm::kDatabaseFileName;
  return files;
}

TTillFiles TillFilesOfThisProcess(const std::string& executablePath, const TProgramOptions& options) {
  const fs::path programDirectory = fs::path(executablePath).parent_path();
  // A program installed under /usr keeps no data there, also when run by the superuser.
  const bool installed = programDirectory.string().rfind("/usr/", 0) == 0;
  const bool writable = !installed && ::access(programDirectory.c_str(), W_OK) == 0;
  return ChooseTillFiles(executablePath, writable,
                         DataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")), options);
}

void PrepareDatabase(const TTillFiles& files, bool demo) {
  std::error_code error;
  if (fs::exists(files.databaseFile, error)) return;
  if (files.named)
    throw std::runtime_error("Database " + files.databaseFile.string() +
                             " bestaat niet (maak ze met zavro_database create " + files.databaseFile.string() + ").");
  // Beside the program a missing database is the data module's to report, as it always was.
  if (!files.inDataDirectory) return;
  fs::create_directories(files.directory, error);
  if (error)
    throw std::runtime_error("Map " + files.directory.string() + " kan niet worden gemaakt: " + error.message());
  const std::string fileName = files.databaseFile.string();
  // Outside the clean-up below: it refuses a file that exists, which is then not ours to remove.
  CreateTillDatabase(fileName);
  try {
    if (demo)
      FillDemoData(fileName);
    else
      FillStarterData(fileName);
  } catch (...) {
    // A half-filled file would pass for a finished one at the next start.
    fs::remove(files.databaseFile, error);
    throw;
  }
}

}  // namespace till
