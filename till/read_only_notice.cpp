#include "till/read_only_notice.h"

#include "engine/dataset/database.h"
#include "platform/os/file_system.h"

namespace till {

std::optional<std::string> ReadOnlyNotice(const dud::TDUDDatabase& database) {
  if (!database.Connected() || !database.ReadOnly()) return std::nullopt;
  const std::string& file = database.DatabaseFileName();
  // A file the system lets us write was refused by its sharing: another program holds it alone.
  const std::string reason = os::IsFileReadOnly(file) ? "het bestand is niet beschrijfbaar"
                                                      : "een ander programma heeft het bestand in gebruik";
  return "De database " + file + " is alleen-lezen geopend: " + reason +
         ". Verkopen en wijzigingen kunnen niet worden bewaard.";
}

}  // namespace till
