/*
 * Drives the data module's record rules through its datasets on a fresh till directory and checks
 * what each rule sets, refuses or shows. The fixture collects in messages the texts the rules
 * show. ArticleLimits adds a main group with two sub groups and collects the article-count
 * captions. The rules run only on dataset calls such as Append, Edit, Post and Cancel, so each
 * test makes those calls in the order a screen would. A refused post comes out as db::EAbort.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/value_text.h"
#include "platform/os/clock.h"
#include "till/data/data_module.h"
#include "till/data/till_test_support.h"
#include "till/testing/recorded_messages.h"

namespace till {
namespace {

class RecordRules : public ::testing::Test {
 protected:
  void AppendOrder() {
    // Append already runs the new-record rule, which fills NUMMER and DATUM; Post stores them.
    dm.TOrders.Append();
    dm.TOrders.Post();
  }
  int AppendLine() {
    dm.TOrderlyn.Append();
    // Read before Post: the new-record rule gave the line the highest line number of the current
    // order plus one.
    const int number = dm.TOrderlyn.FieldByName("LIJNNUMMER").AsInteger();
    dm.TOrderlyn.Post();
    return number;
  }

  testing::RecordedMessages recorded;
  std::vector<std::string>& messages = recorded.shown;
  testing::TillDirectory till{false};
  TDm dm{till.ProgramPath(), [] { throw; }};
};

TEST_F(RecordRules, OrdersAndTheirLinesAreNumberedFromOne) {
  dm.TOrders.Append();
  // On an empty table MAX returns null, which reads as 0, so the first order is 1.
  EXPECT_EQ(dm.TOrders.FieldByName("NUMMER").AsInteger(), 1);
  const os::DateTimeParts now = os::CurrentDateTime();
  EXPECT_EQ(dm.TOrders.FieldByName("DATUM").AsDateTime(), *db::EncodeDate(now.year, now.month, now.day));
  dm.TOrders.Post();
  EXPECT_EQ(AppendLine(), 1);
  // The line takes its order number from the order that TOrders has current.
  EXPECT_EQ(dm.TOrderlyn.FieldByName("Ordernr").AsInteger(), 1);
  EXPECT_EQ(AppendLine(), 2);
  EXPECT_EQ(AppendLine(), 3);

  AppendOrder();
  EXPECT_EQ(dm.TOrders.FieldByName("NUMMER").AsInteger(), 2);
  EXPECT_EQ(AppendLine(), 1);
  EXPECT_EQ(dm.TOrderlyn.FieldByName("Ordernr").AsInteger(), 2);

  // Back on the first order: a number freed at the end is used again, and an order whose lines
  // all went starts again from 1.
  dm.TOrders.First();
  dm.TOrderlyn.Last();
  dm.TOrderlyn.Delete();
  EXPECT_EQ(AppendLine(), 3);
  while (!dm.TOrderlyn.IsEmpty()) dm.TOrderlyn.Delete();
  // With no lines left MAX is null again, and numbering starts over at 1.
  EXPECT_EQ(AppendLine(), 1);
  EXPECT_TRUE(messages.empty());
}

TEST_F(RecordRules, NewWaitersAreNumberedAfterTheHighest) {
  for (const int expected : {1, 2, 8}) {
    dm.Tverkopers.Append();
    EXPECT_EQ(dm.Tverkopers.FieldByName("Nummer").AsInteger(), expected);
    // The second waiter takes 7 in place of 2, so the third is numbered 7 plus one, 8.
    if (expected == 2) dm.Tverkopers.FieldByName("Nummer").SetAsInteger(7);  // a number of one's own
    dm.Tverkopers.Post();
  }
  EXPECT_EQ(dm.Tverkopers.RecordCount(), 3);
}

TEST_F(RecordRules, NewArticleTakesTheDefaultVatCode) {
  for (const char* code : {"21", ""}) {
    dm.TDefault.Edit();  // the first time, on the empty table, this starts its row
    dm.TDefault.FieldByName("BtwArtikelen").SetAsString(code);
    dm.TDefault.Post();
    dm.TParts.Append();
    // The default code is copied as text, whatever it holds, into each new article.
    EXPECT_EQ(dm.TParts.FieldByName("Btw").AsString(), code);
    dm.TParts.Cancel();
  }
}

TEST_F(RecordRules, NoMainGroupCanBeAdded) {
  const int groups = dm.THoofdgroep.RecordCount();
  // The before-insert rule runs for both Append and Insert, shows its message each time and
  // aborts, so the table stays in browse with its count unchanged.
  EXPECT_THROW(dm.THoofdgroep.Append(), db::EAbort);
  EXPECT_THROW(dm.THoofdgroep.Insert(), db::EAbort);
  EXPECT_EQ(messages, std::vector<std::string>(2, "Er kunnen maar maximaal zes hoofd- en subgroepen zijn"));
  EXPECT_EQ(dm.THoofdgroep.State(), db::dsBrowse);
  dm.THoofdgroep.Refresh();
  EXPECT_EQ(dm.THoofdgroep.RecordCount(), groups);
}

TEST_F(RecordRules, StoringOrCancellingASubGroupHidesItsEditPanel) {
  int hidden = 0;
  dm.HideSubgroepPanel = [&] { ++hidden; };
  dm.TSubgroep.Append();
  dm.TSubgroep.FieldByName("Id").SetAsInteger(1);
  dm.TSubgroep.FieldByName("IdHoofdgroep").SetAsInteger(1);
  dm.TSubgroep.Post();
  // One handler is bound to both AfterPost and AfterCancel, so a post and a cancelled edit each
  // count once.
  EXPECT_EQ(hidden, 1);
  dm.TSubgroep.Edit();
  dm.TSubgroep.Cancel();
  EXPECT_EQ(hidden, 2);
}

// Main group 1 with sub groups 1 and 2; the settings screen shows main group 1, sub group 1.
class ArticleLimits : public RecordRules {
 protected:
  void SetUp() override {
    RecordRules::SetUp();
    // The refusal of main groups is lifted with std::exchange just long enough to store one, then
    // put back, so main groups stay refused in this fixture.
    auto refuse = std::exchange(dm.THoofdgroep.BeforeInsert, nullptr);
    dm.THoofdgroep.Append();
    dm.THoofdgroep.FieldByName("Naam").SetAsString("Dranken");
    dm.THoofdgroep.Post();
    dm.THoofdgroep.BeforeInsert = std::move(refuse);
    for (int sub = 1; sub <= 2; ++sub) {
      dm.TSubgroep.Append();
      dm.TSubgroep.FieldByName("Id").SetAsInteger(sub);
      dm.TSubgroep.FieldByName("IdHoofdgroep").SetAsInteger(dm.THoofdgroep.FieldByName("Id").AsInteger());
      dm.TSubgroep.Post();
    }
    // QSubgroep is set to the sub groups of that main group and placed on sub group 1.
    dm.QSubgroep.Close();
    dm.QSubgroep.ClearSQL();
    dm.QSubgroep.AddSQL("Select * from subgroep");
    dm.QSubgroep.AddSQL("where IdHoofdgroep = :Par1");
    dm.QSubgroep.Params().Items(0).SetAsInteger(dm.THoofdgroep.FieldByName("Id").AsInteger());
    dm.QSubgroep.Open();
    ASSERT_TRUE(dm.QSubgroep.Locate("Id", {db::Variant(int32_t{1})}, {}));
    // Each posted article's count caption is kept so that the tests can check the last one.
    dm.ShowArticleCount = [this](const std::string& caption) { captions.push_back(caption); };
  }

  // Posts a new article; false when a rule refused it.
  bool AddArticle(const std::string& code, std::optional<int> group, std::optional<int> sub) {
    dm.TParts.Append();
    dm.TParts.FieldByName("Nummer").SetAsString(code);
    if (group) dm.TParts.FieldByName("Groep").SetAsInteger(*group);
    if (sub) dm.TParts.FieldByName("Subgroep").SetAsInteger(*sub);
    try {
      // A refused post throws db::EAbort out of Post, and the rule has already cancelled the
      // insert by then.
      dm.TParts.Post();
      return true;
    } catch (const db::EAbort&) {
      return false;
    }
  }
  void FillGroup(int articles) {
    // An ASSERT in a helper returns only from the helper; the streamed index tells which article
    // failed.
    for (int i = 0; i < articles; ++i) ASSERT_TRUE(AddArticle("A" + std::to_string(i), 1, 1)) << i;
  }

  std::vector<std::string> captions;
};

TEST_F(ArticleLimits, AGroupTakesThirtySixArticles) {
  FillGroup(35);
  // With 35 stored the count is below 36, so the 36th is taken. The caption, from the count
  // refreshed after posting, shows 36.
  EXPECT_TRUE(AddArticle("Laatste", 1, 1));
  EXPECT_EQ(captions.back(), "Aantal artikelen in deze hoofd/subgroep = 36");
  EXPECT_TRUE(messages.empty());

  // The count is now 36, the limit, so the article is refused, cancelled and never stored.
  EXPECT_FALSE(AddArticle("Teveel", 1, 1));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Je mag maar maximaal 36 artikelen toevoegen binnen een Hoofd/Subgroep"});
  EXPECT_EQ(dm.TParts.State(), db::dsBrowse);
  EXPECT_FALSE(dm.TParts.Locate("Nummer", {db::Variant(std::string("Teveel"))}, {}));
  EXPECT_EQ(dm.TParts.RecordCount(), 36);
}

TEST_F(ArticleLimits, ArticlesOfAFullGroupCanStillBeChanged) {
  FillGroup(36);
  ASSERT_TRUE(dm.TParts.Locate("Nummer", {db::Variant(std::string("A7"))}, {}));
  dm.TParts.Edit();
  dm.TParts.FieldByName("Verkprijs").SetAsFloat(2.5);
  // An edit within its own full group counts 36 less the article itself, which is 35, so it is
  // allowed.
  dm.TParts.Post();
  EXPECT_TRUE(messages.empty());

  // Moving an article of another sub group into the full one adds to it, and is refused.
  ASSERT_TRUE(dm.QSubgroep.Locate("Id", {db::Variant(int32_t{2})}, {}));
  // Sub group 2 is empty, so this article is taken.
  ASSERT_TRUE(AddArticle("Ander", 1, 2));
  ASSERT_TRUE(dm.QSubgroep.Locate("Id", {db::Variant(int32_t{1})}, {}));
  ASSERT_TRUE(dm.TParts.Locate("Nummer", {db::Variant(std::string("Ander"))}, {}));
  dm.TParts.Edit();
  dm.TParts.FieldByName("Subgroep").SetAsInteger(1);
  // The stored groups 1 and 2 differ from the counted 1 and 1, so nothing is taken off 36 and the
  // move is refused.
  EXPECT_THROW(dm.TParts.Post(), db::EAbort);
  EXPECT_EQ(messages.size(), 1u);
  // The cancel put back the stored sub group.
  EXPECT_EQ(dm.TParts.FieldByName("Subgroep").AsInteger(), 2);
}

// The groups that a screen has current play no part: the article's own groups are counted.
TEST_F(ArticleLimits, TheArticlesOwnGroupsAreCounted) {
  FillGroup(36);
  ASSERT_TRUE(dm.QSubgroep.Locate("Id", {db::Variant(int32_t{2})}, {}));
  // Having sub group 2 current changes nothing: the article's own groups 1 and 1 are counted, and
  // they are full.
  EXPECT_FALSE(AddArticle("Teveel", 1, 1));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Je mag maar maximaal 36 artikelen toevoegen binnen een Hoofd/Subgroep"});
  messages.clear();
  ASSERT_TRUE(dm.QSubgroep.Locate("Id", {db::Variant(int32_t{1})}, {}));
  EXPECT_TRUE(AddArticle("Elders", 1, 2));
  // The caption counts group 1 and sub group 2, the last groups counted, which hold just this
  // article.
  EXPECT_EQ(captions.back(), "Aantal artikelen in deze hoofd/subgroep = 1");
  EXPECT_TRUE(messages.empty());
}

TEST_F(ArticleLimits, AnArticleNeedsBothGroups) {
  const std::pair<std::optional<int>, std::optional<int>> cases[] = {
      {std::nullopt, 1}, {1, std::nullopt}, {std::nullopt, std::nullopt}};
  for (const auto& [group, sub] : cases) {
    messages.clear();
    // A missing group is refused before any counting, with nothing stored and the table back in
    // browse.
    EXPECT_FALSE(AddArticle("Zonder", group, sub));
    EXPECT_EQ(messages, std::vector<std::string>{"U moet zowel een hoofd- als een subgroep selekteren"});
    EXPECT_EQ(dm.TParts.State(), db::dsBrowse);
    EXPECT_EQ(dm.TParts.RecordCount(), 0);
  }
}

}  // namespace
}  // namespace till
