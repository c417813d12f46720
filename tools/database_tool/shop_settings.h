// The shop's own data in the till's "Default" table, which the settings screen shows but does not
// let the owner edit: name, address, postcode and place, phone and VAT number. The table holds one
// row; writing creates it when there is none.
#pragma once

#include <optional>
#include <string>

#include "engine/dataset/database.h"

namespace database_tool {

// Each field given is written, the others stay as they are.
struct ShopSettings {
  std::optional<std::string> name;
  std::optional<std::string> address;
  // "9000 Gent": a first word with a digit in it is the postcode, the rest the place.
  std::optional<std::string> city;
  std::optional<std::string> phone;
  std::optional<std::string> vat;
};

// Writes the settings in one post. A value longer than its field raises std::runtime_error
// before anything is written.
void WriteShopSettings(dud::TDUDDatabase& database, const ShopSettings& settings);

}  // namespace database_tool
