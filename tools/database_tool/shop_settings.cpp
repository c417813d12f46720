/*
 * Writes the shop's data into the row of the "Default" table. FieldValues turns the given options
 * into pairs of field name and value, splitting the city into postcode and place.
 * WriteShopSettings opens the table through the database's session and checks every value against
 * its field's size before touching any row. It then appends a row or edits the first one, and
 * posts all fields together or cancels on any error.
 */
#include "tools/database_tool/shop_settings.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/dataset/table_dataset.h"
#include "platform/db/field.h"

namespace database_tool {
namespace {

constexpr const char* kShopTable = "Default";

// Counts UTF-8 characters rather than bytes by skipping continuation bytes (10xxxxxx): "Café" is 5
// bytes but 4 characters, and the count is what is compared with the field size.
size_t CharacterCount(const std::string& text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first word becomes the postcode only when it holds a digit: "  9000 Gent" gives {"9000",
// "Gent"}, "Gent" gives {"", "Gent"}, "9000" gives {"9000", ""}, and an all-blank city gives two
// empty strings.
std::pair<std::string, std::string> PostcodeAndPlace(const std::string& city) {
  const size_t start = city.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  // find returns npos when no blank follows, so min clamps end to the size and the first word runs
  // to the end of the string.
  const size_t end = std::min(city.find(' ', start), city.size());
  const std::string first = city.substr(start, end - start);
  if (std::none_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {"", city.substr(start)};
  const size_t place = city.find_first_not_of(' ', end);
  return {first, place == std::string::npos ? std::string() : city.substr(place)};
}

// The field values to write, by field name.
std::vector<std::pair<std::string, std::string>> FieldValues(const ShopSettings& settings) {
  std::vector<std::pair<std::string, std::string>> values;
  if (settings.name) values.emplace_back("Naam", *settings.name);
  if (settings.address) values.emplace_back("Adres", *settings.address);
  // A given city always writes both fields, so an empty part clears its field: "Gent" clears the
  // postcode.
  if (settings.city) {
    auto [postcode, place] = PostcodeAndPlace(*settings.city);
    values.emplace_back("Postcode", postcode);
    values.emplace_back("Woonplaats", place);
  }
  if (settings.phone) values.emplace_back("Telefoon", *settings.phone);
  if (settings.vat) values.emplace_back("Btw", *settings.vat);
  return values;
}

}  // namespace

void WriteShopSettings(dud::TDUDDatabase& database, const ShopSettings& settings) {
  const auto values = FieldValues(settings);
  dud::TDUDTable table;
  table.SetSessionName(database.SessionName());
  table.SetDatabaseName(database.DatabaseName());
  table.SetTableName(kShopTable);
  table.Open();
  for (const auto& [fieldName, value] : values) {
    const db::TField& field = table.FieldByName(fieldName);
    // Every value is checked before Append or Edit, so a value that is too long throws while the
    // table is in neither state and nothing has been written.
    if (CharacterCount(value) > static_cast<size_t>(field.Size()))
      throw std::runtime_error(fieldName + " mag hoogstens " + std::to_string(field.Size()) +
                               " tekens hebben: " + value);
  }
  // An empty table gets a new row; otherwise only the first row is edited.
  if (table.IsEmpty()) {
    table.Append();
  } else {
    table.First();
    table.Edit();
  }
  try {
    for (const auto& [fieldName, value] : values) {
      // An empty value clears the field instead of storing an empty string.
      if (value.empty())
        table.FieldByName(fieldName).Clear();
      else
        table.FieldByName(fieldName).SetAsString(value);
    }
    table.Post();
  } catch (...) {
    // Cancel drops the pending append or edit so the table is not left mid-edit, and the original
    // exception then goes on to the caller.
    table.Cancel();
    throw;
  }
}

}  // namespace database_tool
