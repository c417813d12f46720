// The data module's record rules: what happens when orders, order lines, articles and groups are
// created or stored, whichever screen does it. Messages go to the information box of the
// application's prompts; a refused operation ends with the silent abort.
#include <string>
#include <vector>

#include "engine/dataset/database_prompts.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/value_text.h"
#include "platform/db/variant.h"
#include "till/data/clock_values.h"
#include "till/data/data_module.h"

namespace till {
namespace {

// At most this many articles share a main group and sub group: the sales screen's article panel
// has room for no more.
constexpr int kMaxArticlesPerGroup = 36;

// The first result field of an open query as an integer; a null (MAX over no rows) reads as 0.
int FirstResultAsInteger(dud::TDUDQuery& query) {
  const db::TField& field = query.Fields(0);
  return field.IsNull() ? 0 : field.AsInteger();
}

}  // namespace

void TDm::AttachRecordRules() {
  TOrders.OnNewRecord = [this](db::TDataSet& dataSet) { TOrdersNewRecord(dataSet); };
  TOrderlyn.OnNewRecord = [this](db::TDataSet& dataSet) { TOrderlynNewRecord(dataSet); };
  Tverkopers.OnNewRecord = [this](db::TDataSet& dataSet) { TverkopersNewRecord(dataSet); };
  TParts.OnNewRecord = [this](db::TDataSet& dataSet) { TPartsNewRecord(dataSet); };
  TParts.BeforePost = [this](db::TDataSet& dataSet) { TPartsBeforePost(dataSet); };
  TParts.AfterPost = [this](db::TDataSet& dataSet) { TPartsAfterPost(dataSet); };
  THoofdgroep.BeforeInsert = [this](db::TDataSet& dataSet) { THoofdgroepBeforeInsert(dataSet); };
  TSubgroep.AfterPost =
      TSubgroep.AfterCancel = [this](db::TDataSet& dataSet) { TSubgroepAfterPost(dataSet); };
}

// Orders are never deleted, so the highest number plus one is always unused. NUMMER counts up by
// itself too, but the engine keeps an explicit value and moves its counter past it.
void TDm::TOrdersNewRecord(db::TDataSet& dataSet) {
  dataSet.FieldByName("DATUM").SetAsDateTime(Today());
  QMaxOrdernr.Close();
  QMaxOrdernr.ClearSQL();
  QMaxOrdernr.AddSQL("Select MAX(Nummer) from Orders");
  QMaxOrdernr.Open();
  dataSet.FieldByName("NUMMER").SetAsInteger(FirstResultAsInteger(QMaxOrdernr) + 1);
}

// A waiter's number is the key of "Verkopers" and no screen shows it: a new waiter gets the next
// one, so that a name typed in the settings screen's grid is all it takes.
void TDm::TverkopersNewRecord(db::TDataSet& dataSet) {
  QMaxVerkoper.Close();
  QMaxVerkoper.Open();
  dataSet.FieldByName("Nummer").SetAsInteger(FirstResultAsInteger(QMaxVerkoper) + 1);
}

// Lines count 1, 2, 3 ... within their order; a number freed at the end is used again.
void TDm::TOrderlynNewRecord(db::TDataSet& dataSet) {
  const int32_t order = TOrders.FieldByName("NUMMER").AsInteger();
  QMaxLijnnummer.Close();
  QMaxLijnnummer.ClearSQL();
  QMaxLijnnummer.AddSQL("Select max(lijnnummer) from Orderlyn");
  QMaxLijnnummer.AddSQL("Where Ordernr =:par1");
  QMaxLijnnummer.Params().Items(0).SetAsInteger(order);
  QMaxLijnnummer.Open();
  dataSet.FieldByName("Ordernr").SetAsInteger(order);
  dataSet.FieldByName("LIJNNUMMER").SetAsInteger(FirstResultAsInteger(QMaxLijnnummer) + 1);
}

void TDm::TPartsNewRecord(db::TDataSet& dataSet) {
  dataSet.FieldByName("Btw").SetAsString(TDefault.FieldByName("BtwArtikelen").AsString());
}

// The count is over the stored articles of the article's own main and sub group, whatever groups
// a screen has current.
void TDm::TPartsBeforePost(db::TDataSet& dataSet) {
  const db::TField& group = dataSet.FieldByName("Groep");
  const db::TField& subgroup = dataSet.FieldByName("Subgroep");
  if (subgroup.IsNull() || group.IsNull())
    RefuseArticle("U moet zowel een hoofd- als een subgroep selekteren");
  const int32_t countedGroup = group.AsInteger();
  const int32_t countedSubgroup = subgroup.AsInteger();
  Q36.Close();
  Q36.ClearSQL();
  Q36.AddSQL("Select count(*) as aantal from parts");
  Q36.AddSQL("where groep =:par1");
  Q36.Params().Items(0).SetAsInteger(countedGroup);
  Q36.AddSQL(" and subgroep =:par2");
  Q36.Params().Items(1).SetAsInteger(countedSubgroup);
  Q36.Open();
  int articles = Q36.FieldByName("aantal").AsInteger();
  // A change to an article that is stored in the counted groups already adds nothing to them.
  if (dataSet.State() == db::dsEdit) {
    const std::vector<db::Variant> stored =
        dataSet.Lookup("Nummer", {db::Variant(dataSet.FieldByName("Nummer").AsString())}, "Groep;Subgroep");
    if (!db::VarIsNull(stored[0]) && !db::VarIsNull(stored[1]) && db::VarToInt64(stored[0]) == countedGroup &&
        db::VarToInt64(stored[1]) == countedSubgroup)
      --articles;
  }
  if (articles >= kMaxArticlesPerGroup)
    RefuseArticle("Je mag maar maximaal 36 artikelen toevoegen binnen een Hoofd/Subgroep");
}

void TDm::TPartsAfterPost(db::TDataSet&) {
  Q36.Refresh();
  if (ShowArticleCount)
    ShowArticleCount("Aantal artikelen in deze hoofd/subgroep = " +
                     std::to_string(Q36.FieldByName("aantal").AsInteger()));
}

// The sales screen has room for six main groups, all of them stored already; only their names
// can change.
void TDm::THoofdgroepBeforeInsert(db::TDataSet&) {
  dud::DatabasePrompts().ShowInformation("Er kunnen maar maximaal zes hoofd- en subgroepen zijn");
  db::Abort();
}

void TDm::TSubgroepAfterPost(db::TDataSet&) {
  if (HideSubgroepPanel) HideSubgroepPanel();
}

void TDm::RefuseArticle(const std::string& message) {
  dud::DatabasePrompts().ShowInformation(message);
  TParts.Cancel();
  db::Abort();
}

}  // namespace till
