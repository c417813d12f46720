/*
 * Tests how column references find their data. In the first fixture, references bind to row tables
 * that stand for the primary, secondary and outer inputs of a join, and the tests check priority,
 * qualifiers, outer references and join-condition detection. In the second fixture, references and
 * a filter tree bind to the fields of a cursor over an in-memory table and read copied record
 * images, including a memo. The last test covers the system node for the last autoinc value and
 * for a row counter.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/dataset/local_cursor.h"
#include "engine/dataset/table_dataset.h"
#include "engine/sql/expr/expr_node_boolean.h"
#include "engine/sql/expr/expr_node_comparison.h"
#include "engine/sql/expr/expr_node_string.h"
#include "engine/sql/expr/expr_node_system.h"
#include "engine/sql/testing/expr_builders.h"
#include "engine/sql/testing/expr_row_table.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/testing/dataset_test_support.h"
#include "engine/testing/table_driver.h"

namespace dud::testing {
namespace {

// Builds an unbound field node; the tests bind it themselves, so they can check what happens
// before and after binding.
std::unique_ptr<TDUDExprNodeField> Field(std::string table, std::string column) {
  return std::make_unique<TDUDExprNodeField>(std::move(table), std::move(column));
}

// Two inputs of a join: orders and their lines, both with a NUMMER column.
class ExprNodeOperatorBinding : public ::testing::Test {
 protected:
  // Both inputs have NUMMER, which makes unqualified NUMMER ambiguous; ARTIKEL exists only in
  // `lines`, and LIMIET only in the outer source.
  RowTable orders{"O", {{"NUMMER", aftInteger}, {"TAFEL", aftString, 10}}, {{Int(7), Str("T3")}}};
  RowTable lines{"L",
                 {{"NUMMER", aftInteger}, {"ORDERNR", aftInteger}, {"ARTIKEL", aftString, 20}},
                 {{Int(1), Int(7), Str("koffie")}, {Int(2), Int(7), Str("thee")}}};
  RowTable outer{"Q", {{"LIMIET", aftSmallInt}}, {{Small(2)}}};
};

TEST_F(ExprNodeOperatorBinding, PrimaryThenSecondaryThenOuter) {
  auto article = Field("", "artikel");
  // The lowercase name still finds ARTIKEL, so name matching ignores case; the column exists only
  // in the secondary input, so it binds there.
  article->BindToOperators(&orders, &lines, nullptr);
  EXPECT_EQ(article->BoundSource(), &lines);
  EXPECT_EQ(article->GetDataType(), aftString);
  EXPECT_EQ(article->GetDataSize(), 20);
  // Reading happens at evaluation time, so after the node is bound, moving the table's current row
  // to 1 changes the value it returns.
  lines.current = 1;
  EXPECT_TRUE(SameValue(article->GetValue(), Str("thee")));
  EXPECT_TRUE(article->Result().IsBorrowed());

  // Unqualified NUMMER is in both inputs: the primary one wins; qualified, the named one.
  auto number = Field("", "NUMMER");
  number->BindToOperators(&orders, &lines, nullptr);
  EXPECT_EQ(number->BoundSource(), &orders);
  // The qualifier "l" matches table L regardless of case and overrides the primary-first rule.
  auto lineNumber = Field("l", "nummer");
  lineNumber->BindToOperators(&orders, &lines, nullptr);
  EXPECT_EQ(lineNumber->BoundSource(), &lines);

  auto limit = Field("Q", "LIMIET");
  std::string message;
  // Q.LIMIET exists in the outer source, but a reference not marked as outer is not looked up
  // there and raises 30197.
  EXPECT_EQ(RaisedCode([&] { limit->BindToOperators(&orders, &lines, &outer); }, &message), 30197);
  EXPECT_NE(message.find("Field 'Q.LIMIET' not found"), std::string::npos) << message;
  limit->SetOuterReference(true);
  limit->BindToOperators(&orders, &lines, &outer);
  EXPECT_EQ(limit->BoundSource(), &outer);
  // Once bound to the outer source, the reference can be evaluated in `lines`.
  EXPECT_TRUE(limit->CanEvaluateIn(lines));
}

TEST_F(ExprNodeOperatorBinding, UnboundReferencesAndTypes) {
  auto unbound = Field("", "X");
  // Before any binding, the value raises 30196 and the type raises 30284.
  EXPECT_EQ(RaisedCode([&] { unbound->GetValue(); }), 30196);
  EXPECT_EQ(RaisedCode([&] { unbound->GetDataType(); }), 30284);
  EXPECT_EQ(RaisedCode([&] { Field("", "NOPE")->BindToOperators(&orders, nullptr, nullptr); }), 30197);
}

// WHERE L.NUMMER <= :limit AND ARTIKEL LIKE 't%' over the lines, row by row.
TEST_F(ExprNodeOperatorBinding, ATreeEvaluatesEachRow) {
  TDUDExprNodeBoolean where(
      ekAnd, MakeOperands(std::make_unique<TDUDExprNodeComparison>(ekLessOrEqual, Column("L", "NUMMER"),
                                                                   Const(Int(2)), false),
                          Op<TDUDExprNodeBoolean>(ekLike, Column("", "ARTIKEL"), Const(Str("t%")))));
  where.BindToOperators(&lines, nullptr, nullptr);
  std::vector<bool> passed;
  // Row 0 has NUMMER 1 <= 2 but "koffie" does not match 't%'; row 1 has NUMMER 2 and "thee", so it
  // passes. Truth is dereferenced, which requires a non-NULL answer.
  for (lines.current = 0; lines.current < lines.rows.size(); ++lines.current) passed.push_back(*Truth(where));
  EXPECT_EQ(passed, (std::vector<bool>{false, true}));
  EXPECT_TRUE(where.CanEvaluateIn(lines));
  // Neither ARTIKEL nor L.NUMMER exists in the orders input, so the tree cannot be evaluated
  // there.
  EXPECT_FALSE(where.CanEvaluateIn(orders));
  EXPECT_FALSE(where.UsesOnlyTable("L"));  // ARTIKEL names no table
}

TEST_F(ExprNodeOperatorBinding, JoinConditions) {
  auto equal = [](TDUDExprKind kind, const char* a, const char* b, const char* c, const char* d) {
    return TDUDExprNodeComparison(kind, Column(a, b), Column(c, d), false);
  };
  EXPECT_TRUE(equal(ekEqual, "O", "NUMMER", "L", "ORDERNR").IsJoinCondition(orders, lines));
  EXPECT_TRUE(equal(ekEqual, "", "ORDERNR", "O", "NUMMER").IsJoinCondition(orders, lines));
  // Only equality counts: a < between the same columns, two columns of one table, or a column
  // against a constant is not a join condition.
  EXPECT_FALSE(equal(ekLess, "O", "NUMMER", "L", "ORDERNR").IsJoinCondition(orders, lines));
  EXPECT_FALSE(equal(ekEqual, "L", "NUMMER", "L", "ORDERNR").IsJoinCondition(orders, lines));
  EXPECT_FALSE(TDUDExprNodeComparison(ekEqual, Column("O", "NUMMER"), Const(Int(1)), false)
                   .IsJoinCondition(orders, lines));
  std::string message;
  EXPECT_EQ(RaisedCode([&] { equal(ekEqual, "", "NUMMER", "L", "ORDERNR").IsJoinCondition(orders, lines); },
                       &message),
            10404);
  EXPECT_NE(message.find("Ambiguous field reference to 'NUMMER'"), std::string::npos) << message;
  EXPECT_EQ(RaisedCode([&] { equal(ekEqual, "L", "ORDERNR", "", "NUMMER").IsJoinCondition(orders, lines); }),
            10405);
  // The qualifiers are compared with the given table name ignoring case, so both "O" and "o" sides
  // count as that table.
  EXPECT_TRUE(equal(ekEqual, "O", "NUMMER", "o", "TAFEL").UsesOnlyTable("o"));
}

// A dataset filter: references bound to the fields of an in-memory table, read from a record image.
class ExprNodeCursorBinding : public ::testing::Test {
 protected:
  // The table is created through a separate, temporary cursor; the fixture's cursor then opens it
  // and gets a record buffer of its own, set as its current buffer.
  ExprNodeCursorBinding() : table(testDb.Named("LYN")), cursor(*testDb.database.EngineSession(), table) {
    TDUDLocalCursor(*testDb.database.EngineSession(), table)
        .CreateTable(Defs({TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("ARTIKEL", aftString, 20),
                           TDUDFieldDef("AANTAL", aftInteger), TDUDFieldDef("NOTE", aftMemo)}),
                     {}, {});
    cursor.OpenTable();
    buffer = cursor.AllocateRecordBuffer();
    cursor.CurrentBuffer = buffer;
  }
  ~ExprNodeCursorBinding() override { cursor.FreeRecordBuffer(buffer); }

  void Insert(const char* article, std::optional<int32_t> quantity, const char* note) {
    cursor.CurrentBuffer = buffer;
    // The buffer is cleared for every insert; field 0, the autoinc ID, is never set by the helper.
    cursor.InitRecordBuffer(buffer, true);
    SetFieldData(1, cursor.VisibleFieldDefs, article, buffer);
    // An empty optional passes a null pointer, which leaves AANTAL NULL; a null note means no memo
    // is written.
    SetFieldData(2, cursor.VisibleFieldDefs, quantity ? &*quantity : nullptr, buffer);
    if (note != nullptr) {
      // The memo is written through a blob opened on field 3 and closed before the record is
      // posted.
      cursor.OpenBlob(true, false, false, bomWrite, 3)->Write(note, static_cast<int64_t>(std::strlen(note)));
      cursor.CloseBlob(3);
    }
    cursor.PostRecord(true);
    // ASSERT_EQ in a void helper returns only from the helper, so the calling test goes on after a
    // failure.
    ASSERT_EQ(cursor.ResultCode, 0);
  }
  // The record images in the table's order.
  std::vector<std::vector<uint8_t>> Records() {
    std::vector<std::vector<uint8_t>> records;
    cursor.First();
    while (cursor.GetRecord(grmNext) == grFound) records.emplace_back(buffer, buffer + cursor.DataSize);
    return records;
  }

  TestDatabase testDb{Storage::Memory, "DbExpr"};
  std::string table;
  TDUDLocalCursor cursor;
  uint8_t* buffer = nullptr;
};

// Row 1: 2 > 1, but "met melk" does not end in "ijs", so false. Row 2: AANTAL and NOTE are NULL,
// so the result is NULL. Row 3: 6 > 1 and "geen ijs" match, so true.
TEST_F(ExprNodeCursorBinding, ReadsFieldsFromTheRecordImage) {
  Insert("Koffie", 2, "met melk");
  Insert("Thee", std::nullopt, nullptr);
  Insert("Bier", 6, "geen ijs");
  // (AANTAL > 1 OR ARTIKEL = 'thee') AND NOTE LIKE '%ijs' is false, NULL and true.
  TDUDExprNodeBoolean filter(
      ekAnd,
      MakeOperands(Op<TDUDExprNodeBoolean>(ekOr,
                                           std::make_unique<TDUDExprNodeComparison>(
                                               ekGreater, Column("", "aantal"), Const(Int(1)), false),
                                           std::make_unique<TDUDExprNodeComparison>(
                                               ekEqual, Column("", "ARTIKEL"), Const(WStr("thee")), true)),
                   Op<TDUDExprNodeBoolean>(ekLike, Column("", "NOTE"), Const(Str("%ijs")))));
  filter.BindToCursor(cursor, nullptr);
  filter.SetOptions(true, false);
  // Options and Prepare come after binding to the cursor and before the first record buffer is
  // given.
  filter.Prepare();
  std::vector<std::optional<bool>> answers;
  for (const auto& record : Records()) {
    // The filter reads its fields from whatever image it was last given, not from the cursor's
    // current record.
    filter.SetRecordBuffer(record.data());
    answers.push_back(Truth(filter));
  }
  EXPECT_EQ(answers, (std::vector<std::optional<bool>>{false, std::nullopt, true}));

  auto article = Field("", "Artikel");
  auto note = Field("", "NOTE");
  article->BindToCursor(cursor, nullptr);
  note->BindToCursor(cursor, nullptr);
  const auto records = Records();
  // Each field keeps its own buffer, so the two references read from different records: the third
  // for ARTIKEL and the first for NOTE.
  article->SetRecordBuffer(records[2].data());
  note->SetRecordBuffer(records[0].data());
  EXPECT_TRUE(SameValue(article->GetValue(), Str("Bier")));
  EXPECT_TRUE(article->Result().IsBorrowed());
  EXPECT_TRUE(SameValue(note->GetValue(), Str("met melk")));
  EXPECT_EQ(article->GetDataType(), aftString);
  EXPECT_EQ(article->GetDataSize(), 20);
  EXPECT_EQ(note->GetDataType(), aftMemo);
  EXPECT_EQ(cursor.CurrentBuffer, buffer);  // reading the memo leaves the cursor's buffer
  // LENGTH over a constant built from the memo's result gives 8, the character count of "met
  // melk".
  EXPECT_EQ(
      Op<TDUDExprNodeStringFunction>(ekLength, Const(TDUDVariant(note->Result())))->GetValue().AsInteger(),
      8);
}

TEST_F(ExprNodeCursorBinding, UnknownFieldsAndOuterReferences) {
  std::string message;
  // The field is missing in the cursor's table, and the error text names it.
  EXPECT_EQ(RaisedCode([&] { Field("", "PRIJS")->BindToCursor(cursor, nullptr); }, &message), 30115);
  EXPECT_NE(message.find("Field 'PRIJS' not found"), std::string::npos) << message;
  // Locate raises the same error from the same place.
  EXPECT_EQ(RaisedCode([&] { cursor.Locate({"PRIJS"}, {Int(1)}, false, false); }), 30115);

  RowTable outer{"Q", {{"PRIJS", aftCurrency}}, {{Cur(2.5)}}};
  auto price = Field("Q", "PRIJS");
  price->SetOuterReference(true);
  // Q.PRIJS is marked as an outer reference, so it binds to the outer row table and needs no
  // record buffer.
  price->BindToCursor(cursor, &outer);
  EXPECT_TRUE(SameValue(price->GetValue(), Cur(2.5)));
  auto unbuffered = Field("", "AANTAL");
  unbuffered->BindToCursor(cursor, &outer);
  // AANTAL binds to the cursor, but with no record buffer set, reading it raises 30196.
  EXPECT_EQ(RaisedCode([&] { unbuffered->GetValue(); }), 30196);
}

TEST_F(ExprNodeCursorBinding, LastAutoincAndRowNum) {
  std::string message;
  EXPECT_EQ(
      RaisedCode(
          [&] { TDUDExprNodeSystem(testDb.database.SessionName(), testDb.Name(), table, "PRIJS", true); },
          &message),
      30337);
  TDUDExprNodeSystem last(testDb.database.SessionName(), testDb.Name(), table, "id", true);
  EXPECT_EQ(last.GetDataType(), aftAutoinc);
  EXPECT_EQ(RaisedCode([&] { last.GetValue(); }), 30012);  // this session drew none yet
  Insert("Koffie", 1, nullptr);
  Insert("Thee", 1, nullptr);
  // After two inserts the session's last autoinc value is 2.
  EXPECT_TRUE(SameValue(last.GetValue(), Int(2)));

  // A default-built system node counts rows: each GetValue returns one more than the previous
  // call, starting at 1.
  TDUDExprNodeSystem rowNum;
  EXPECT_EQ(rowNum.GetDataType(), aftInteger);
  EXPECT_TRUE(SameValue(rowNum.GetValue(), Int(1)));
  EXPECT_TRUE(SameValue(rowNum.GetValue(), Int(2)));
  EXPECT_TRUE(SameValue(rowNum.GetValue(), Int(3)));
}

}  // namespace
}  // namespace dud::testing
