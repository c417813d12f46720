// Parameters and the colon-parameter parser.
#include <gtest/gtest.h>

#include "platform/db/errors.h"
#include "platform/db/params.h"

namespace db {
namespace {

// Each case gives the SQL, the text expected after parsing, and the expected parameter names in
// text order.
TEST(ParseSQL, FindsColonParametersOutsideQuotedText) {
  struct Case {
    const char* sql;
    const char* parsed;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"select * from orders where Ordernr =:par1", "select * from orders where Ordernr =?", {"par1"}},
      {"where groep = :par1 and subgroep = :par2", "where groep = ? and subgroep = ?", {"par1", "par2"}},
      {"where a = :x or b = :X", "where a = ? or b = ?", {"x", "X"}},  // every occurrence counts
      {"in (:a,:b);", "in (?,?);", {"a", "b"}},
      {"a = :a\r\nand b = :b\tand c", "a = ?\r\nand b = ?\tand c", {"a", "b"}},  // a tab ends a name like a blank
      {"select 'tijd: 10:30' from t", "select 'tijd: 10:30' from t", {}},
      {"select \"a:b\", `c:d` from t", "select \"a:b\", `c:d` from t", {}},
      {"where naam = 'O\"Brien' and id = :id", "where naam = 'O\"Brien' and id = ?", {"id"}},
      {"where naam = 'it''s' and id = :id", "where naam = 'it''s' and id = ?", {"id"}},
      {"select a::b from t", "select a:b from t", {}},
      {"where x = :\"mijn param\" and y", "where x = ? and y", {"mijn param"}},
      {"a : b", "a : b", {}},
      {"ends with :", "ends with :", {}},
  };
  for (const Case& c : cases) {
    // A fresh TParams for each case keeps names from earlier cases from piling up.
    TParams params;
    EXPECT_EQ(params.ParseSQL(c.sql, true), c.parsed) << c.sql;
    std::vector<std::string> names;
    for (int i = 0; i < params.Count(); ++i) names.push_back(params.Items(i).Name());
    EXPECT_EQ(names, c.names) << c.sql;
  }
  // With createParams false, the text is still rewritten but no parameter is added.
  TParams untouched;
  EXPECT_EQ(untouched.ParseSQL("where a = :a", false), "where a = ?");
  EXPECT_EQ(untouched.Count(), 0);
}

TEST(Params, ValuesCarryOverToTheFirstNamesake) {
  TParams old;
  old.Add("par1").SetAsInteger(7);
  old.Add("gone").SetAsInteger(9);
  TParams fresh;
  // Creates three parameters: PAR1 and par1 as separate entries, and par2, which has no source.
  fresh.ParseSQL("where a = :PAR1 and b = :par1 and c = :par2", true);
  fresh.AssignValues(old);
  // Only Items(0), the first namesake of par1, receives 7 and its type; Items(1) stays null and
  // unbound.
  EXPECT_EQ(fresh.Items(0).AsInteger(), 7);
  EXPECT_EQ(fresh.Items(0).DataType(), ftInteger);
  EXPECT_TRUE(fresh.Items(1).IsNull());
  EXPECT_FALSE(fresh.Items(1).Bound());
  EXPECT_TRUE(fresh.Items(2).IsNull());
  // ParamByName ignores case and returns the first match. A name that exists only in the source,
  // such as 'gone', is not found here.
  EXPECT_EQ(&fresh.ParamByName("par1"), &fresh.Items(0));
  EXPECT_THROW(fresh.ParamByName("gone"), EDatabaseError);
  EXPECT_THROW(fresh.Items(3), EDatabaseError);
}

TEST(Params, TypedAccess) {
  TParam param("p");
  EXPECT_EQ(param.DataType(), ftUnknown);
  EXPECT_TRUE(param.IsNull());
  // A new parameter reads as null, so AsInteger gives 0.
  EXPECT_EQ(param.AsInteger(), 0);
  param.SetAsString("12");
  EXPECT_EQ(param.DataType(), ftString);
  // The text '12' converts to 12 when read, while the type stays ftString.
  EXPECT_EQ(param.AsInteger(), 12);
  param.SetAsFloat(2.5);
  EXPECT_EQ(param.DataType(), ftFloat);
  EXPECT_DOUBLE_EQ(param.AsFloat(), 2.5);
  param.SetAsBoolean(true);
  EXPECT_TRUE(param.AsBoolean());
  param.Clear();
  EXPECT_TRUE(param.IsNull());
  // Clear keeps the type set by the last typed setter.
  EXPECT_EQ(param.DataType(), ftBoolean);
  TParam typedByValue("q");
  typedByValue.SetValue(int64_t{5});
  // An untyped parameter takes ftLargeint from an int64_t value, and SetValue marks it bound.
  EXPECT_EQ(typedByValue.DataType(), ftLargeint);
  EXPECT_TRUE(typedByValue.Bound());
  TParam big("r");
  big.SetAsLargeInt(int64_t{1} << 40);
  // 2^40 is outside the int32 range, so AsInteger throws instead of truncating.
  EXPECT_THROW(big.AsInteger(), EConvertError);
}

}  // namespace
}  // namespace db
