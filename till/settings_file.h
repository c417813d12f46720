// "zavro.ini" beside the program: what belongs to this machine rather than to the café's data (its
// screen, its printers).
#pragma once

#include <QString>
#include <filesystem>
#include <string>

namespace till {

inline QString SettingsFile(const std::string& executablePath) {
  return QString::fromStdString((std::filesystem::path(executablePath).parent_path() / "zavro.ini").string());
}

}  // namespace till
