// Creates the till's database file with all its tables, fields and indexes, holding what every café
// starts from (six main groups of six sub groups, the VAT codes) or a demo data set of a café.
//
//   zavro_database <database file> [--demo]
//
// An existing file is never touched.
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>

#include "till/data/till_database.h"

int main(int argc, char** argv) {
  const bool demo = argc == 3 && std::strcmp(argv[2], "--demo") == 0;
  if (argc < 2 || argc > 3 || (argc == 3 && !demo)) {
    std::cerr << "gebruik: zavro_database <databasebestand> [--demo]\n";
    return 2;
  }
  try {
    till::CreateTillDatabase(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "zavro_database: " << e.what() << "\n";
    return 1;
  }
  try {
    if (demo)
      till::FillDemoData(argv[1]);
    else
      till::FillStarterData(argv[1]);
  } catch (const std::exception& e) {
    // A half-filled file would pass for a finished one.
    std::filesystem::remove(argv[1]);
    std::cerr << "zavro_database: " << e.what() << "\n";
    return 1;
  }
  std::cout << "Database " << argv[1] << (demo ? " aangemaakt met demogegevens\n" : " aangemaakt\n");
  return 0;
}
