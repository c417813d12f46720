// Index use of search conditions built from expression nodes: the conditions derived for each kind
// of conjunct, random condition trees searched through the table's record search against a full
// scan that evaluates the tree, and the records a search reads when an index range serves it.
#include "engine/sql/expr/expr_index_use.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/dataset/local_cursor.h"
#include "engine/sql/expr/expr_node_arithmetic.h"
#include "engine/sql/expr/expr_node_boolean.h"
#include "engine/sql/expr/expr_node_comparison.h"
#include "engine/sql/expr/expr_node_string.h"
#include "engine/sql/expr/expression.h"
#include "engine/sql/testing/expr_builders.h"
#include "engine/sql/testing/expr_row_table.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/search/scan_condition.h"
#include "engine/storage/tables/table_data.h"
#include "engine/testing/dataset_test_support.h"
#include "engine/testing/table_driver.h"

namespace dud::testing {
namespace {

// These are the field numbers of N, S and D in the cursor's visible fields; ID is field 0.
constexpr int kN = 1, kS = 2, kD = 3;

// The last argument puts the comparison in ordering mode. There the cases below expect N = NULL to
// act as IS NULL, and N < 3 to add no NOT NULL bound.
TDUDExprNodePtr Compare(TDUDExprKind kind, TDUDExprNodePtr left, TDUDExprNodePtr right,
                        bool ordering = false) {
  return std::make_unique<TDUDExprNodeComparison>(kind, std::move(left), std::move(right), ordering);
}
TDUDExprNodePtr Col(const char* name) {
  return Column("", name);
}
// UPPER or LOWER of a column is the one function form that an index can serve.
TDUDExprNodePtr Mapped(TDUDExprKind kind, const char* name) {
  return Op<TDUDExprNodeStringFunction>(kind, Col(name));
}
TDUDExprNodePtr NullTest(TDUDExprKind kind, const char* name) {
  return Op<TDUDExprNodeBoolean>(kind, Col(name));
}
// LIMIET of the enclosing query's row.
TDUDExprNodePtr Outer() {
  auto limit = std::make_unique<TDUDExprNodeField>("Q", "LIMIET");
  // Being marked outer lets IsSearchConstant accept it once bound, so its current value can serve
  // as a key.
  limit->SetOuterReference(true);
  return limit;
}
TDUDExprNodePtr And(TDUDExprNodes operands) {
  return std::make_unique<TDUDExprNodeBoolean>(ekAnd, std::move(operands));
}

// A table of ID, N (INTEGER), S (STRING(30)) and D (SMALLINT) with unique, non-unique, two-column,
// case-sensitive, case-insensitive and descending indexes, behind an engine cursor that condition
// trees bind to. LIMIET of the row source Q is an outer reference.
class IndexUseTable {
 public:
  // Creates the table through a second cursor, then opens the member cursor on it. Condition trees
  // bind to the member cursor, and searches read through its record buffer.
  explicit IndexUseTable(Storage storage)
      : db(storage, "DbIndexUse"), name(db.Named("IU")), cursor(*db.database.EngineSession(), name) {
    TDUDIndexDefs indexes;
    indexes.Add(IndexDef("PK", {{"ID"}}, true, false));
    indexes.Add(IndexDef("N", {{"N"}}, false, false));
    // The S column of N_S ignores case and keeps 20 characters, like S_CI. In the cases below it
    // extends an equality on N only when the tree is bound case-insensitively.
    indexes.Add(IndexDef("N_S", {{"N"}, {"S", false, true, 20}}, false, false));
    indexes.Add(IndexDef("S_CS", {{"S"}}, false, false));
    indexes.Add(IndexDef("S_CI", {{"S", false, true, 20}}, false, false));
    // D is descending, so bounds on it flip in key order.
    indexes.Add(IndexDef("D", {{"D", true}}, false, false));
    TDUDLocalCursor(*db.database.EngineSession(), name)
        .CreateTable(Defs({TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("N", aftInteger),
                           TDUDFieldDef("S", aftString, 30), TDUDFieldDef("D", aftSmallInt)}),
                     indexes, {});
    cursor.OpenTable();
    buffer = cursor.AllocateRecordBuffer();
    cursor.CurrentBuffer = buffer;
  }
  ~IndexUseTable() { cursor.FreeRecordBuffer(buffer); }

  TDUDTableData& Table() { return *cursor.TableData(); }
  int32_t IndexID(const std::string& index) {
    const TDUDIndexDef* def = Table().IndexManager().IndexDefs().FindByName(index);
    return def ? def->ObjectID : -1;
  }
  std::string IndexName(int32_t indexID) { return Table().IndexManager().IndexByID(indexID).Name; }

  // A missing argument stores NULL in that field. ID is not set here.
  void Insert(std::optional<int32_t> n, const char* s, std::optional<int16_t> d) {
    cursor.CurrentBuffer = buffer;
    cursor.InitRecordBuffer(buffer, true);
    SetFieldData(kN, cursor.VisibleFieldDefs, n ? &*n : nullptr, buffer);
    const std::string text = s ? Str(s).AsAnsiString() : "";
    SetFieldData(kS, cursor.VisibleFieldDefs, s ? text.c_str() : nullptr, buffer);
    SetFieldData(kD, cursor.VisibleFieldDefs, d ? &*d : nullptr, buffer);
    cursor.PostRecord(true);
    ASSERT_EQ(cursor.ResultCode, 0);
  }

  // Binds a tree to the cursor with the options a filter would give it.
  void Bind(TDUDExprNode& tree, bool caseInsensitive, bool partial) {
    tree.BindToCursor(cursor, &outer);
    tree.SetOptions(caseInsensitive, partial);
    tree.Prepare();
  }

  TestDatabase db;
  std::string name;
  TDUDLocalCursor cursor;
  uint8_t* buffer = nullptr;
  // Holds a single row with LIMIET = 4; the random search test overwrites it each round.
  RowTable outer{"Q", {{"LIMIET", aftInteger}}, {{Int(4)}}};
};

// The search expression a filter hands to the record search: the tree evaluated on each record it
// reads (counted), and the tree's index conditions.
class TreeSearch : public TDUDSearchExpression {
 public:
  TreeSearch(TDUDExprNode& tree, TDUDLocalCursor& cursor) : tree_(tree), cursor_(cursor) {}

  // A NULL result counts as not matching. The reference scans call this directly, so their
  // evaluations are not counted.
  bool Holds(const uint8_t* record) {
    tree_.SetRecordBuffer(record);
    const TDUDVariant& value = tree_.GetValue();
    return !value.IsNull() && value.AsLogical();
  }
  // Counts only the records that the record search itself evaluates, so a test can tell how many
  // reads an index range spared.
  bool Evaluate(const uint8_t* record, RecordID) override {
    ++evaluations;
    return Holds(record);
  }
  // Remembers whether the conditions sufficed. When they did, the tests expect the search to
  // evaluate no record at all.
  bool DeriveIndexConditions(const TDUDTableData& table, TDUDScanSearchConditionArray& out) override {
    sufficient = dud::DeriveIndexConditions(tree_, table, cursor_.SessionID(), out);
    return sufficient;
  }

  int evaluations = 0;
  bool sufficient = false;

 private:
  TDUDExprNode& tree_;
  TDUDLocalCursor& cursor_;
};

// Texts alike in the 20 characters the indexes keep, alike but for case, and with accents.
const std::vector<const char*> kTexts = {"Spaghetti bolognese groot",
                                         "Spaghetti bolognese klein",
                                         "SPAGHETTI BOLOGNESE GROOT",
                                         "spaghetti bolognese",
                                         "Thee",
                                         "thee",
                                         "Café",
                                         "CAFÉ",
                                         "Zwarte koffie",
                                         "appel"};

// ---------------------------------------------------------------------------------------------
// The conditions each kind of conjunct gives.

struct DeriveCase {
  const char* what;
  std::function<TDUDExprNodePtr()> tree;
  bool caseInsensitive;
  bool partial;
  // "index comparison columns" for each derived condition, in order.
  std::vector<std::string> conditions;
  bool sufficient;
};

// Renders a condition in the form the cases expect: 'N_S =2' is an equality on the first two
// columns of N_S.
std::string Describe(IndexUseTable& t, const TDUDScanSearchCondition& c) {
  static const char* const kNames[] = {"?", "=", "<", ">", "<=", ">="};
  return t.IndexName(c.IndexID) + " " + kNames[c.Comparison] + std::to_string(c.ColumnCount);
}

TEST(ExprIndexUse, DerivedConditionsPerConjunct) {
  // This is one character longer than S's 30, so KeyValueFor gives it no key.
  const auto bigText = std::string(31, 'x');
  // Conditions are listed in index order, and within one index in the order the conjunct adds
  // them. For example, 3 > N is read as N < 3 and adds the NOT NULL bound N > NULL on each index
  // of N.
  const std::vector<DeriveCase> cases = {
      {"N = 3",
       [] { return Compare(ekEqual, Col("N"), Const(Int(3))); },
       false,
       false,
       {"N =1", "N_S =1"},
       true},
      {"3 > N excludes NULL",
       [] { return Compare(ekGreater, Const(Int(3)), Col("n")); },
       false,
       false,
       {"N <1", "N >1", "N_S <1", "N_S >1"},
       true},
      {"N < 3 in ordering mode",
       [] { return Compare(ekLess, Col("N"), Const(Int(3)), true); },
       false,
       false,
       {"N <1", "N_S <1"},
       true},
      {"D >= 2 on a descending column",
       [] { return Compare(ekGreaterOrEqual, Col("D"), Const(Small(2))); },
       false,
       false,
       {"D <=1"},
       true},
      {"D <= 2 on a descending column",
       [] { return Compare(ekLessOrEqual, Col("D"), Const(Small(2))); },
       false,
       false,
       {"D >=1", "D <1"},
       true},
      {"N = 3 AND S = x, case-insensitive",
       [] {
         return And(MakeOperands(Compare(ekEqual, Col("N"), Const(Int(3))),
                                 Compare(ekEqual, Col("S"), Const(Str("thee")))));
       },
       true,
       false,
       {"N =1", "N_S =2", "S_CI =1"},
       true},
      {"N = 3 AND S = x, case-sensitive",
       [] {
         // Case-sensitive, the equality on S cannot use the case-insensitive S column of N_S, so
         // N_S stays a one-column equality.
         return And(MakeOperands(Compare(ekEqual, Col("N"), Const(Int(3))),
                                 Compare(ekEqual, Col("S"), Const(Str("thee")))));
       },
       false,
       false,
       {"N =1", "N_S =1", "S_CS =1"},
       true},
      {"nested AND with a range on the second column",
       [] {
         // The inner AND is flattened too. A range on S cannot extend the equality, so N_S stays
         // at one column.
         return And(MakeOperands(And(MakeOperands(Compare(ekEqual, Col("N"), Const(Int(3))))),
                                 Compare(ekGreater, Col("S"), Const(Str("a")))));
       },
       true,
       false,
       {"N =1", "N_S =1", "S_CI >1"},
       true},
      {"IS NULL on both columns",
       [] { return And(MakeOperands(NullTest(ekIsNull, "S"), NullTest(ekIsNull, "N"))); },
       false,
       false,
       {"N =1", "N_S =2", "S_CS =1", "S_CI =1"},
       true},
      {"IS NOT NULL only at the first column",
       [] {
         // IS NOT NULL gives a bound, not an equality. It serves S's own indexes but cannot extend
         // N = 1 on N_S.
         return And(MakeOperands(Compare(ekEqual, Col("N"), Const(Int(1))), NullTest(ekIsNotNull, "S")));
       },
       false,
       false,
       {"N =1", "N_S =1", "S_CS >1", "S_CI >1"},
       true},
      {"N = NULL is never true",
       [] { return Compare(ekEqual, Col("N"), Const(Null(bftInteger))); },
       false,
       false,
       {},
       false},
      {"N = NULL in ordering mode is IS NULL",
       [] { return Compare(ekEqual, Col("N"), Const(Null(bftInteger)), true); },
       false,
       false,
       {"N =1", "N_S =1"},
       true},
      {"an outer reference",
       [] { return Compare(ekEqual, Col("N"), Outer()); },
       false,
       false,
       {"N =1", "N_S =1"},
       true},
      {"N = 2.0 converts exactly",
       [] { return Compare(ekEqual, Col("N"), Const(Float(2.0))); },
       false,
       false,
       {"N =1", "N_S =1"},
       true},
      {"UPPER needs a case-blind index and is still evaluated",
       [] { return Compare(ekEqual, Mapped(ekUpper, "S"), Const(Str("THEE"))); },
       false,
       false,
       {"S_CI =1"},
       false},
      {"a strict bound on LOWER becomes inclusive",
       [] { return Compare(ekLess, Mapped(ekLower, "S"), Const(Str("m"))); },
       false,
       false,
       {"S_CI <=1", "S_CI >1"},
       false},
      {"a conjunct without index keeps the search evaluating",
       [] {
         // ID < N compares two columns and neither side is a search constant, so this conjunct
         // stays inexact.
         return And(
             MakeOperands(Compare(ekEqual, Col("N"), Const(Int(3))), Compare(ekLess, Col("ID"), Col("N"))));
       },
       false,
       false,
       {"N =1", "N_S =1"},
       false},
      {"<>", [] { return Compare(ekNotEqual, Col("N"), Const(Int(3))); }, false, false, {}, false},
      {"OR",
       [] {
         return Op<TDUDExprNodeBoolean>(ekOr, Compare(ekEqual, Col("N"), Const(Int(3))),
                                        Compare(ekEqual, Col("N"), Const(Int(4))));
       },
       false,
       false,
       {},
       false},
      {"NOT",
       [] { return Op<TDUDExprNodeBoolean>(ekNot, Compare(ekEqual, Col("N"), Const(Int(3)))); },
       false,
       false,
       {},
       false},
      {"partial", [] { return Compare(ekEqual, Col("S"), Const(Str("th"))); }, false, true, {}, false},
      {"a function of the column",
       [] {
         // N + 0 is a function of N, and no index serves it.
         return Compare(ekEqual, Op<TDUDExprNodeArithmetic>(ekAdd, Col("N"), Const(Int(0))), Const(Int(3)));
       },
       false,
       false,
       {},
       false},
      {"N = 2.5 has no integer key",
       [] { return Compare(ekEqual, Col("N"), Const(Float(2.5))); },
       false,
       false,
       {},
       false},
      {"N = '5' compares as text",
       [] { return Compare(ekEqual, Col("N"), Const(Str("5"))); },
       false,
       false,
       {},
       false},
      {"a constant longer than the column",
       [=] { return Compare(ekEqual, Col("S"), Const(Str(bigText))); },
       false,
       false,
       {},
       false},
  };
  // One table serves every case, since deriving conditions reads only the index definitions.
  IndexUseTable t(Storage::Memory);
  for (const DeriveCase& c : cases) {
    SCOPED_TRACE(c.what);
    TDUDExprNodePtr tree = c.tree();
    t.Bind(*tree, c.caseInsensitive, c.partial);
    TDUDScanSearchConditionArray out;
    EXPECT_EQ(DeriveIndexConditions(*tree, t.Table(), t.cursor.SessionID(), out), c.sufficient);
    std::vector<std::string> got;
    for (int i = 0; i < out.Count(); ++i) got.push_back(Describe(t, out.Item(i)));
    EXPECT_EQ(got, c.conditions);
  }
}

// A temporary index must give conditions to its own session's searches and give none to any other
// session ID.
TEST(ExprIndexUse, ATemporaryIndexServesOnlyItsSession) {
  IndexUseTable t(Storage::Memory);
  const std::string temporary =
      t.cursor.AddTemporaryIndex({"ID"}, {true}, {false});  // PK serves no descending order
  const int32_t temporaryID = t.IndexID(temporary);
  TDUDExprNodePtr tree = Compare(ekEqual, Col("ID"), Const(Int(5)));
  t.Bind(*tree, false, false);
  const auto usesTemporary = [&](int32_t sessionID) {
    TDUDScanSearchConditionArray out;
    DeriveIndexConditions(*tree, t.Table(), sessionID, out);
    for (int i = 0; i < out.Count(); ++i)
      if (out.Item(i).IndexID == temporaryID) return true;
    return false;
  };
  EXPECT_TRUE(usesTemporary(t.cursor.SessionID()));
  EXPECT_FALSE(usesTemporary(t.cursor.SessionID() + 1));
}

// A parsed filter offers the record search the same conditions, through the search interface.
TEST(ExprIndexUse, AParsedFilterOffersItsIndexConditions) {
  IndexUseTable t(Storage::Memory);
  const auto derive = [&](const char* text, bool& sufficient) {
    TDUDExpression filter;
    // The parsed expression object is itself the search interface that the record search receives.
    filter.ParseFilter(t.cursor, text, false, false);
    TDUDSearchExpression& search = filter;
    TDUDScanSearchConditionArray out;
    sufficient = search.DeriveIndexConditions(t.Table(), out);
    std::string conditions;
    for (int i = 0; i < out.Count(); ++i)
      if (out.Item(i).IsIndexCondition())
        conditions += t.IndexName(out.Item(i).IndexID) + ":" + std::to_string(out.Item(i).Comparison) + " ";
    return conditions;
  };
  bool sufficient = false;
  EXPECT_NE(derive("N = 3", sufficient).find("N:1 "), std::string::npos);
  EXPECT_TRUE(sufficient);
  EXPECT_NE(derive("n = 3 and s > 'a' and s <> 'b'", sufficient).find("N:1 "), std::string::npos);
  EXPECT_FALSE(sufficient);  // "<>" is left to the records
  // An OR at the root offers no conditions at all.
  EXPECT_EQ(derive("N = 3 or D = 2", sufficient), "");
  EXPECT_FALSE(sufficient);
}

// ---------------------------------------------------------------------------------------------
// Random trees: the search finds what a full scan evaluating the tree finds.

class RandomTrees {
 public:
  explicit RandomTrees(uint32_t seed) : random_(seed) {}

  // One time in four the tree is a single atom. Otherwise it is an AND of two to four operands,
  // each one time in five a NOT or OR composite. One time in three a nested AND of two atoms is
  // added.
  TDUDExprNodePtr Tree() {
    const int conjuncts = Below(4);
    if (conjuncts == 0) return Atom();
    TDUDExprNodes operands;
    for (int i = 0; i <= conjuncts; ++i) operands.push_back(Below(5) == 0 ? Composite() : Atom());
    if (Below(3) == 0) operands.push_back(And(MakeOperands(Atom(), Atom())));
    return And(std::move(operands));
  }
  // Draws 0 to n-1 from the seeded generator, so a given seed always builds the same trees.
  int Below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

 private:
  TDUDExprNodePtr Composite() {
    if (Below(2) == 0) return Op<TDUDExprNodeBoolean>(ekNot, Atom());
    return Op<TDUDExprNodeBoolean>(ekOr, Atom(), Atom());
  }
  // One time in six the atom is a null test. Otherwise it uses any comparison kind, with the
  // column on either side, and ordering mode half the time. The column S is wrapped in UPPER or
  // LOWER one time in three.
  TDUDExprNodePtr Atom() {
    static const char* const kColumns[] = {"ID", "N", "S", "D"};
    const char* column = kColumns[Below(4)];
    if (Below(6) == 0) return NullTest(Below(2) == 0 ? ekIsNull : ekIsNotNull, column);
    static const TDUDExprKind kKinds[] = {ekEqual,   ekNotEqual,    ekLess,
                                          ekGreater, ekLessOrEqual, ekGreaterOrEqual};
    const TDUDExprKind kind = kKinds[Below(6)];
    TDUDExprNodePtr side = Col(column);
    if (std::string(column) == "S" && Below(3) == 0) side = Mapped(Below(2) == 0 ? ekUpper : ekLower, "S");
    TDUDExprNodePtr value = Value(column);
    const bool ordering = Below(2) == 0;
    if (Below(2) == 0) return Compare(kind, std::move(value), std::move(side), ordering);
    return Compare(kind, std::move(side), std::move(value), ordering);
  }
  // Values are NULL one time in ten. S gets one of kTexts, cut one time in three to a prefix of 1
  // up to its full length. ID gets 0 to 89, and D gets -3 to 3 as SMALLINT or INTEGER. N gets an
  // outer reference, a half-step FLOAT from 0 to 9.5, or a LARGEINT 0 to 9, each one time in six,
  // and otherwise an INTEGER from -1 to 10.
  TDUDExprNodePtr Value(const std::string& column) {
    if (Below(10) == 0) return Const(Null(column == "S" ? bftString : bftInteger));
    if (column == "S") {
      std::string text = kTexts[static_cast<size_t>(Below(static_cast<int>(kTexts.size())))];
      if (Below(3) == 0) text = text.substr(0, static_cast<size_t>(Below(static_cast<int>(text.size())) + 1));
      return Const(Str(text));
    }
    if (column == "ID") return Const(Int(Below(90)));
    if (column == "D")
      return Const(Below(2) == 0 ? Small(static_cast<int16_t>(Below(7) - 3)) : Int(Below(7) - 3));
    switch (Below(6)) {
      case 0:
        return Outer();
      case 1:
        return Const(Float(Below(20) / 2.0));
      case 2:
        return Const(Large(Below(10)));
      default:
        return Const(Int(Below(12) - 1));
    }
  }

  std::mt19937 random_;
};

class ExprIndexUseSearch : public ::testing::TestWithParam<Storage> {};

TEST_P(ExprIndexUseSearch, FindsWhatAFullScanFinds) {
  IndexUseTable t(GetParam());
  // A fixed seed for each storage makes a failure replay, while the two storages get different
  // trees.
  RandomTrees random(GetParam() == Storage::Disk ? 11 : 12);
  // Inserts 80 records in one batch. N is NULL one time in six, S one time in six and D one time
  // in five.
  t.cursor.BeginBatch();
  for (int i = 0; i < 80; ++i) {
    const std::optional<int32_t> n =
        random.Below(6) == 0 ? std::nullopt : std::optional<int32_t>(random.Below(10));
    const char* s = random.Below(6) == 0
                        ? nullptr
                        : kTexts[static_cast<size_t>(random.Below(static_cast<int>(kTexts.size())))];
    const std::optional<int16_t> d = random.Below(5) == 0
                                         ? std::nullopt
                                         : std::optional<int16_t>(static_cast<int16_t>(random.Below(7) - 3));
    t.Insert(n, s, d);
  }
  t.cursor.CommitBatch();
  // The empty name matches no index, so IndexID gives -1 and the cursor reads in physical order.
  const std::vector<std::string> orders = {"", "PK", "N", "N_S", "S_CS", "S_CI", "D"};
  int sufficientTrees = 0, narrowed = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TDUDExprNodePtr tree = random.Tree();
    // Binding is case-insensitive half the time and partial one time in eight. LIMIET is set after
    // binding, which is enough because outer references are read when the conditions are derived.
    t.Bind(*tree, random.Below(2) == 0, random.Below(8) == 0);
    t.outer.rows[0][0] = Int(random.Below(10));
    TreeSearch search(*tree, t.cursor);

    const std::string order = orders[static_cast<size_t>(random.Below(static_cast<int>(orders.size())))];
    t.cursor.CurrentIndexID = t.IndexID(order);
    const bool forwards = random.Below(2) == 0;
    std::vector<RecordID> want;
    // Starting at BOF or EOF, the reference scan walks the whole table in the chosen order and
    // evaluates the tree on every record, uncounted.
    t.cursor.AtBOF = forwards;
    t.cursor.AtEOF = !forwards;
    int records = 0;
    while (t.cursor.GetRecord(forwards ? grmNext : grmPrior) == grFound) {
      ++records;
      if (search.Holds(t.buffer)) want.push_back(t.cursor.CurrentRecordID);
    }

    std::vector<RecordID> found;
    RecordID id;
    // The first call passes fromEnd. Each later call continues after the record last found, which
    // is made current here with the position cache invalidated.
    for (bool fromEnd = true; t.Table().SearchRecords(t.cursor, &search, id, forwards, fromEnd);
         fromEnd = false) {
      found.push_back(id);
      t.cursor.CurrentRecordID = id;
      t.cursor.AtBOF = t.cursor.AtEOF = false;
      t.cursor.PositionCache.Invalidate();
      // Ends a search that keeps returning records instead of letting it loop forever.
      ASSERT_LE(found.size(), want.size() + 1);
    }
    // The search must find the same records in the same order as the reference scan, for the
    // chosen index and direction.
    ASSERT_EQ(found, want) << "order '" << order << "' " << (forwards ? "forwards" : "backwards");
    // Sufficient conditions mean no record is evaluated. Otherwise, fewer evaluations than records
    // in the reference scan show that a range narrowed the search.
    if (search.sufficient) {
      ++sufficientTrees;
      EXPECT_EQ(search.evaluations, 0);
    } else if (search.evaluations < records) {
      ++narrowed;
    }
  }
  // The trees exercise both sides: searches answered by the indexes alone, and ranges that spare reads.
  EXPECT_GT(sufficientTrees, 5);
  EXPECT_GT(narrowed, 5);
}

// Runs the random search against both the in-memory storage and the disk storage.
INSTANTIATE_TEST_SUITE_P(Engines, ExprIndexUseSearch, ::testing::Values(Storage::Memory, Storage::Disk),
                         [](const auto& info) { return info.param == Storage::Disk ? "Disk" : "Memory"; });

// ---------------------------------------------------------------------------------------------
// The records a search reads: 497 ordinary records, then three that only the conditions below
// select. A search from the start in physical order reads only an index range's records when one
// serves the condition, and every record up to the first match when none does. Each tree carries
// a conjunct no index serves, so that every record read is evaluated. Without the single-column
// indexes on S only the two-column index serves an equality on S.

struct ReadsCase {
  const char* what;
  std::function<TDUDExprNodePtr()> condition;
  bool partial;
  bool rangeRead;
};

TEST(ExprIndexUse, ARangeSparesReads) {
  // The first six cases must read through an index range; the last four cannot use one.
  const std::vector<ReadsCase> cases = {
      {"=", [] { return Compare(ekEqual, Col("N"), Const(Int(1000))); }, false, true},
      {"> on the right", [] { return Compare(ekLess, Const(Int(999)), Col("N")); }, false, true},
      {">= and <=",
       [] {
         return And(MakeOperands(Compare(ekGreaterOrEqual, Col("N"), Const(Int(1000))),
                                 Compare(ekLessOrEqual, Col("N"), Const(Int(1002)))));
       },
       false, true},
      {"IS NULL", [] { return NullTest(ekIsNull, "D"); }, false, true},
      {"a two-column = prefix",
       [] {
         // Once the S indexes are dropped, N_S alone takes this as one two-column equality.
         return And(MakeOperands(Compare(ekEqual, Col("S"), Const(Str("Plantje"))),
                                 Compare(ekEqual, Col("N"), Const(Int(5)))));
       },
       false, true},
      {"a descending column", [] { return Compare(ekGreater, Col("D"), Const(Small(0))); }, false, true},
      {"<>", [] { return Compare(ekNotEqual, Col("N"), Const(Int(5))); }, false, false},
      {"OR",
       [] {
         return Op<TDUDExprNodeBoolean>(ekOr, Compare(ekEqual, Col("N"), Const(Int(1000))),
                                        Compare(ekEqual, Col("N"), Const(Int(1001))));
       },
       false, false},
      {"NOT", [] { return Op<TDUDExprNodeBoolean>(ekNot, Compare(ekEqual, Col("D"), Const(Small(0)))); },
       false, false},
      {"partial", [] { return Compare(ekEqual, Col("S"), Const(Str("Plant"))); }, true, false},
  };
  IndexUseTable t(Storage::Memory);
  // Dropping S's own indexes leaves N_S as the only index on S.
  t.cursor.DeleteIndex("S_CS");
  t.cursor.DeleteIndex("S_CI");
  t.cursor.BeginBatch();
  // With 497 identical records first, a search without a range evaluates at least 498 records
  // before the first special one can match.
  for (int i = 0; i < 497; ++i) t.Insert(5, "Gewoon", 0);
  t.Insert(1000, nullptr, std::nullopt);
  t.Insert(5, "Plantje", 2);
  t.Insert(1002, nullptr, 3);
  t.cursor.CommitBatch();
  for (const ReadsCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The OR holds for every record, but no index serves it. The tree is therefore never
    // sufficient, and every record the search reads is counted.
    TDUDExprNodePtr tree = And(MakeOperands(
        c.condition(), Op<TDUDExprNodeBoolean>(ekOr, Compare(ekGreater, Col("ID"), Const(Int(0))),
                                               NullTest(ekIsNull, "ID"))));
    // The binding is case-insensitive so that N_S, whose S column ignores case, can take the
    // equality on S.
    t.Bind(*tree, true, c.partial);
    TreeSearch search(*tree, t.cursor);
    t.cursor.CurrentIndexID = -1;
    t.cursor.AtBOF = true;
    t.cursor.AtEOF = false;
    std::optional<RecordID> first;
    // Finds the first match in physical order by evaluating records uncounted.
    while (!first && t.cursor.GetRecord(grmNext) == grFound)
      if (search.Holds(t.buffer)) first = t.cursor.CurrentRecordID;
    ASSERT_TRUE(first.has_value());
    t.cursor.AtBOF = true;
    RecordID found;
    ASSERT_TRUE(t.Table().SearchRecords(t.cursor, &search, found, true, true));
    EXPECT_EQ(found, *first);
    if (c.rangeRead) {
      // A range reads at most the three special records.
      EXPECT_LE(search.evaluations, 3);
    } else {
      // Without a range, every record up to the first match is evaluated: all 497 ordinary ones
      // and at least one special one.
      EXPECT_GE(search.evaluations, 498);
    }
  }
}

}  // namespace
}  // namespace dud::testing
