// What the fuzz targets share: the errors that count as answers, reading a dataset through, and a
// scratch file for inputs that are files.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace db {
class TDataSet;
}

namespace fuzz {

// Runs the action; the errors raised on purpose are answers, anything else escapes as a finding.
void Answered(const std::function<void()>& action);
// Every field of every record as text, as a screen would show them.
void ReadAll(db::TDataSet& data);
// The path of a file of this name in a temporary folder of this process's own.
std::string ScratchFile(const char* name);
// Writes the bytes as the whole file.
void WriteFile(const std::string& name, std::span<const uint8_t> bytes);

}  // namespace fuzz
