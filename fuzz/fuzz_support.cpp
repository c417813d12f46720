/*
 * Helpers shared by the fuzz targets. Answered lets only the four error families raised on purpose
 * pass quietly, so any other exception still reaches the fuzzer. ReadAll pushes every field
 * through its text conversion. ScratchFile and WriteFile give file-based targets one path per
 * name, overwritten by each input.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/errors.h"
#include "platform/db/dataset.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"

namespace fuzz {

void Answered(const std::function<void()>& action) {
  try {
    action();
  } catch (const dud::EDUDException&) {
  } catch (const db::EDatabaseError&) {
  } catch (const db::EConvertError&) {
  } catch (const db::EAbort&) {
  }
}

void ReadAll(db::TDataSet& data) {
  // AsString's result is dropped; the call is there so every field's text conversion runs on every
  // row.
  for (data.First(); !data.Eof(); data.Next())
    for (int i = 0; i < data.FieldCount(); ++i) data.Fields(i).AsString();
}

std::string ScratchFile(const char* name) {
  // The folder is made once, on the first call, and its name carries the process id, so fuzz
  // processes running in parallel never share scratch files.
  static const std::filesystem::path folder = [] {
    std::filesystem::path made =
        std::filesystem::temp_directory_path() / ("zavro-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(made);
    return made;
  }();
  return (folder / name).string();
}

void WriteFile(const std::string& name, std::span<const uint8_t> bytes) {
  // trunc makes a short input replace a longer earlier one entirely, with none of the old tail
  // left in the file.
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzz
