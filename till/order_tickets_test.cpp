/*
 * Tests SendTickets and HasUnsentLines against a printer that records instead of printing, over
 * one fixture order. RecordingPrinter renders each ticket into a TRecordingTarget and keeps its
 * texts per destination name, throwing for any destination listed in `failing`. The fixture gives
 * Bar printer 1, Keuken printer 2 and Terras printer 3, which the recording printer does not know.
 * The tests check that each known destination gets only its own unsent lines, that AFDRUKKEN is
 * set only after a ticket printed, and that a failed ticket leaves its lines for the next send.
 */
#include "till/order_tickets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/field.h"
#include "platform/os/locale.h"
#include "report/report.h"
#include "report/testing/recording_target.h"
#include "till/data/data_module.h"
#include "till/data/till_test_support.h"

namespace till {
namespace {

// Records each ticket's texts instead of printing; a destination named in `failing` fails.
class RecordingPrinter : public TTicketPrinter {
 public:
  // Only printers 1 and 2 are known, so Terras on printer 3 gets no ticket and its IJS line is
  // never marked sent.
  bool Knows(int printerNumber) const override { return printerNumber == 1 || printerNumber == 2; }
  bool KnowsAny() const override { return true; }
  // The printer number is ignored; texts are kept under the destination's name.
  void Print(int, const std::string& destination, rep::TRepReport& ticket) override {
    // SendTickets reports this text after the destination, as "Keuken: papier op" in the failure
    // test.
    if (failing.contains(destination)) throw std::runtime_error("papier op");
    rep::testing::TRecordingTarget target;
    ticket.CreateReport(target);
    // Texts are appended to the destination's list, so a second send adds to what is there; the
    // first test clears `printed` before sending again.
    std::vector<std::string>& texts = printed[destination];
    for (const auto& page : target.pages)
      for (const auto& text : page.texts) texts.push_back(text.text);
  }

  std::set<std::string> failing;
  std::map<std::string, std::vector<std::string>> printed;
};

// The demo's destinations Bar (printer 1), Keuken (printer 2) and Terras (no printer here), and an
// order at "Tafel 7" with a line for each and one more for the kitchen with a free text.
class Tickets : public ::testing::Test {
 protected:
  void SetUp() override {
    os::SetEngineLocale("nl_BE");
    // Each destination must already exist by its "Plaats"; the ASSERT stops SetUp when one is
    // missing.
    for (const auto& [place, printer] : std::map<std::string, int>{{"Bar", 1}, {"Keuken", 2}, {"Terras", 3}}) {
      ASSERT_TRUE(dm.TDoel.Locate("Plaats", {db::Variant(place)}, {}));
      dm.TDoel.Edit();
      dm.TDoel.FieldByName("Printer").SetAsInteger(printer);
      dm.TDoel.Post();
    }
    dm.TOrders.Append();
    dm.TOrders.FieldByName("TAFEL").SetAsString("Tafel 7");
    dm.TOrders.Post();
    AddLine("PILS", "Bar", "");
    AddLine("STEAK", "Keuken", "Saignant");
    AddLine("SOEP", "Keuken", "");
    AddLine("IJS", "Terras", "");
  }
  void AddLine(const std::string& article, const std::string& place, const std::string& text) {
    // The result of Locate is not checked: the places used are the ones SetUp already located.
    dm.TDoel.Locate("Plaats", {db::Variant(place)}, {});
    dm.TOrderlyn.Append();
    dm.TOrderlyn.FieldByName("ARTIKEL").SetAsString(article);
    // Every line has quantity 2, which is where the expected "2 x" on the kitchen ticket comes
    // from.
    dm.TOrderlyn.FieldByName("AANTAL").SetAsFloat(2);
    dm.TOrderlyn.FieldByName("Doel").SetAsInteger(dm.TDoel.FieldByName("Id").AsInteger());
    // An empty text stores nothing, leaving Omschrijving as Append left it.
    if (!text.empty()) dm.TOrderlyn.FieldByName("Omschrijving").SetAsString(text);
    dm.TOrderlyn.Post();
  }
  // The articles of the lines marked sent.
  std::set<std::string> Sent() {
    std::set<std::string> sent;
    // Walks every row of TOrderlyn from the first, so the cursor ends past the last row.
    for (dm.TOrderlyn.First(); !dm.TOrderlyn.Eof(); dm.TOrderlyn.Next())
      if (dm.TOrderlyn.FieldByName("AFDRUKKEN").AsBoolean()) sent.insert(dm.TOrderlyn.FieldByName("ARTIKEL").AsString());
    return sent;
  }

  // Declared before `dm`, which is built from its ProgramPath; members are initialised in
  // declaration order.
  testing::TillDirectory till{true};
  // The error handler rethrows the exception being handled when it is called.
  TDm dm{till.ProgramPath(), [] { throw; }};
  RecordingPrinter printer;
};

TEST_F(Tickets, EachDestinationGetsItsUnsentLinesOnce) {
  EXPECT_TRUE(HasUnsentLines(dm, printer));
  EXPECT_EQ(SendTickets(dm, printer), std::vector<std::string>{});
  // Bar and Keuken only.
  ASSERT_EQ(printer.printed.size(), 2u) << "Terras has no printer here";
  const std::vector<std::string>& kitchen = printer.printed["Keuken"];
  for (const char* text : {"Keuken", "Tafel: Tafel 7", "2 x", "STEAK", "Saignant", "SOEP"})
    EXPECT_NE(std::find(kitchen.begin(), kitchen.end(), text), kitchen.end()) << text;
  // PILS is a Bar line and must not reach the kitchen ticket.
  EXPECT_EQ(std::count(kitchen.begin(), kitchen.end(), "PILS"), 0);
  // IJS stays unsent: Terras has no known printer.
  EXPECT_EQ(Sent(), (std::set<std::string>{"PILS", "STEAK", "SOEP"}));
  EXPECT_FALSE(HasUnsentLines(dm, printer));

  // A new line goes out alone.
  AddLine("COLA", "Bar", "");
  // Cleared so only the second send's tickets are looked at.
  printer.printed.clear();
  EXPECT_EQ(SendTickets(dm, printer), std::vector<std::string>{});
  EXPECT_EQ(printer.printed.size(), 1u);
  // The Bar's second ticket carries COLA alone, PILS having been sent already.
  EXPECT_EQ(std::count(printer.printed["Bar"].begin(), printer.printed["Bar"].end(), "PILS"), 0);
}

// Bar prints and Keuken throws: only PILS is marked, and a second send with no failing destination
// sends STEAK and SOEP.
TEST_F(Tickets, AFailedTicketLeavesItsLinesUnsentAndSaysWhy) {
  printer.failing = {"Keuken"};
  EXPECT_EQ(SendTickets(dm, printer), std::vector<std::string>{"Keuken: papier op"});
  EXPECT_EQ(Sent(), std::set<std::string>{"PILS"});
  EXPECT_TRUE(HasUnsentLines(dm, printer));
  printer.failing.clear();
  EXPECT_EQ(SendTickets(dm, printer), std::vector<std::string>{});
  EXPECT_EQ(Sent(), (std::set<std::string>{"PILS", "STEAK", "SOEP"}));
}

}  // namespace
}  // namespace till
