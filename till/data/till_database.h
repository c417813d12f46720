// Makes the till's database file: every table, field and index the till uses, and optionally a demo
// data set of a café so that the till can be tried at once.
#pragma once

#include <string>

#include "till/data/schema.h"

namespace till {

// Creates the file with the till's thirteen tables, all empty. An existing file is left alone and
// refused (std::runtime_error): it may hold a shop's data.
void CreateTillDatabase(const std::string& fileName);

// Creates one table of the till's schema in the open database of that component name.
void CreateTillTable(const std::string& databaseName, const TTableSchema& schema);

// Fills the (empty) tables of a till database with what every café starts from and the settings
// screen cannot add: the six main groups with six sub groups each that the sales screen has room
// for, named "Hoofdgroep 1" and "Subgroep 1" onwards for the owner to rename, the Belgian VAT
// codes (21, 12, 6 and 0 %) and a receipt with every option on.
void FillStarterData(const std::string& fileName);

// Fills the (empty) tables of a till database with a café: waiters, zones with tables, six main
// groups with their sub groups, articles, VAT codes, destinations, ready-made texts, the shop's
// settings and a receipt with every option on.
void FillDemoData(const std::string& fileName);

}  // namespace till
