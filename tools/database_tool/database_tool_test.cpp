// The subcommands of zavro_database on good and damaged files, called in-process, and the program
// end to end for its command line.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <sstream>

#include "engine/crypto/block_cipher.h"
#include "engine/dataset/query_dataset.h"
#include "engine/dataset/table_dataset.h"
#include "engine/storage/pages/database_file_format.h"
#include "engine/storage/pages/page.h"
#include "engine/testing/disk_test_support.h"
#include "platform/db/field.h"
#include "tools/database_tool/commands.h"
#include "tools/database_tool/database_backup.h"
#include "tools/database_tool/database_opening.h"
#include "tools/database_tool/database_rewrite.h"
#include "tools/testing/program_run.h"

namespace database_tool {
namespace {

using dud::testing::FileBytes;
using dud::testing::ScratchDirectory;
using dud::testing::WriteFileBytes;

// DamageFirstPage steps through the file bytes in pages of this size, so it must match the page
// size the test files are created with.
constexpr int32_t kPageSize = 4096;

// A component on a database file, connected while it lives.
class OpenDatabase {
 public:
  // The component gets a fresh name from NewDatabaseName, and every property is set before
  // SetConnected. With create set, a new file is made with the given password and format and then
  // opened; silent mode is on before either step.
  explicit OpenDatabase(const std::string& fileName, const std::string& password = "", bool create = false,
                        const dud::TDUDFileFormat& format = {})
      : database(nullptr, NewDatabaseName()) {
    // Queries find the database by this name, so Execute and Value, which set the same name on
    // their query, reach this component.
    database.SetDatabaseName(database.Name());
    database.SetDatabaseFileName(fileName);
    database.SetPassword(password);
    database.SetFileFormat(format);
    database.SetSilentMode(true);
    if (create) database.CreateDatabase();
    database.SetConnected(true);
  }
  // Each call runs one statement that returns no rows, on a new query with parameter checking off.
  void Execute(const std::string& sql) {
    dud::TDUDQuery query;
    query.SetDatabaseName(database.DatabaseName());
    query.SetParamCheck(false);
    query.SetSQL({sql});
    query.ExecSQL();
  }
  // Opens the query and returns the first field of the row it lands on as a string, e.g. "40" for
  // SELECT COUNT(*) FROM Notes after MakeNotes.
  std::string Value(const std::string& sql) {
    dud::TDUDQuery query;
    query.SetDatabaseName(database.DatabaseName());
    query.SetParamCheck(false);
    query.SetSQL({sql});
    query.Open();
    return query.Fields(0).AsString();
  }

  dud::TDUDDatabase database;
};

// A file with BLOBs, records over several pages and two indexes.
void MakeNotes(const std::string& fileName, const std::string& password = "",
               const dud::TDUDFileFormat& format = {}) {
  OpenDatabase notes(fileName, password, true, format);
  notes.Execute("CREATE TABLE Notes (Id INTEGER NOT NULL, Naam VARCHAR(40), Tekst MEMO, PRIMARY KEY (Id))");
  notes.Execute("CREATE INDEX IndexNaam ON Notes (Naam)");
  // Naam is 'Notitie ' plus i % 37, so rows 38 to 40 repeat the names of rows 1 to 3 and IndexNaam
  // holds duplicates. Tekst has 1000 + 100·i letters; e.g. row 40 holds 5000 times 'o' ('a' + 40 %
  // 26), which gives the file BLOB pages to damage.
  for (int i = 1; i <= 40; ++i)
    notes.Execute("INSERT INTO Notes (Id, Naam, Tekst) VALUES (" + std::to_string(i) + ", 'Notitie " +
                  std::to_string(i % 37) + "', '" +
                  std::string(static_cast<size_t>(1000 + i * 100), 'a' + i % 26) + "')");
}

// Fills the first page of the type with the byte; returns its number.
int32_t DamageFirstPage(const std::string& fileName, uint16_t pageType, uint8_t filler) {
  std::vector<uint8_t> bytes = FileBytes(fileName);
  // Maps each page number from 0 to its byte offset with PageOffset. It returns -1 once a page
  // would run past the end of the file, so a type that is absent ends the search instead of
  // reading beyond the bytes.
  for (int32_t pageNo = 0;; ++pageNo) {
    const uint64_t offset = dud::PageOffset(0, kPageSize, pageNo);
    if (offset + kPageSize > bytes.size()) return -1;
    const uint8_t* page = bytes.data() + offset;
    // Only pages tagged 'DUDP' in their first four bytes are taken, and only when their type field
    // equals pageType; the tag check keeps other bytes from being read as a type.
    if (std::string(reinterpret_cast<const char*>(page), 4) != "DUDP" ||
        dud::LoadLE<uint16_t>(page + dud::page_header::kType) != pageType)
      continue;
    // The whole page, header included, is overwritten, and the file is written back before its
    // number is returned.
    std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(offset), kPageSize, filler);
    WriteFileBytes(fileName, bytes);
    return pageNo;
  }
}

class DatabaseToolTest : public ::testing::Test {
 protected:
  // Clears out and err first, so each assertion on them sees only this command's output; the
  // command runs with the fixture's context and so with its answers.
  int Run(int (*command)(const Arguments&, ToolContext&), const Arguments& arguments) {
    out.str("");
    err.str("");
    return command(arguments, context);
  }
  // Opens the existing file without creating it; for an encrypted file a wrong or empty password
  // makes OpenDatabase throw instead of giving a count.
  std::string Count(const std::string& fileName, const std::string& password = "") {
    return OpenDatabase(fileName, password).Value("SELECT COUNT(*) FROM Notes");
  }

  // Declared before file, which is initialised from it; members are initialised in declaration
  // order.
  ScratchDirectory directory;
  std::string file = directory.File("notes.dud");
  std::ostringstream out, err;
  // The answers the password questions get, in order.
  std::deque<std::string> answers;
  // Each password question takes the front of answers; once answers is empty, nullopt is returned,
  // as main's AskPassword does when standard input ends.
  ToolContext context{out, err, [this](const std::string&) -> std::optional<std::string> {
                        if (answers.empty()) return std::nullopt;
                        std::string answer = answers.front();
                        answers.pop_front();
                        return answer;
                      }};
};

TEST_F(DatabaseToolTest, CreateMakesATillDatabaseAndNeverTouchesAnExistingFile) {
  const std::string till = directory.File("zavro.dud");
  ASSERT_EQ(Run(CreateCommand, {till, "--demo"}), kDone) << err.str();
  // --demo fills the shop row, read back here from the [Default] table.
  EXPECT_EQ(OpenDatabase(till).Value("SELECT Naam FROM [Default]"), "Café 't Hoekske");
  const std::vector<uint8_t> before = FileBytes(till);
  // A second create on the same path must fail and leave every byte as it was.
  EXPECT_EQ(Run(CreateCommand, {till}), kFailed);
  EXPECT_EQ(FileBytes(till), before);
  // No file name, or an unknown option such as --demos, is a usage error rather than a failure;
  // --help alone succeeds and prints its text to out.
  EXPECT_EQ(Run(CreateCommand, {}), kUsageError);
  EXPECT_EQ(Run(CreateCommand, {till, "--demos"}), kUsageError);
  EXPECT_EQ(Run(CreateCommand, {"--help"}), kDone);
  EXPECT_TRUE(out.str().starts_with("gebruik: zavro_database create")) << out.str();
}

TEST_F(DatabaseToolTest, CheckFindsDamagedPagesBlobsAndIndexesWithoutChangingTheFile) {
  MakeNotes(file);
  // An undamaged file gives one line with the table count, here 1 for Notes.
  ASSERT_EQ(Run(CheckCommand, {file}), kDone) << out.str() << err.str();
  EXPECT_EQ(out.str(), file + ": in orde (1 tabellen)\n");

  struct Case {
    const char* what;
    uint16_t pageType;
    uint8_t filler;
    const char* finding;
  };
  const Case cases[] = {
      {"a zeroed BLOB page", dud::ptTableBlob, 0, "veld Tekst"},
      {"a scribbled index page", dud::ptTableIndex, 0x5A, "tabel Notes"},
      {"a zeroed record page", dud::ptTableRecord, 0, "tabel Notes"},
  };
  const std::vector<uint8_t> good = FileBytes(file);
  for (const Case& c : cases) {
    // Each case starts again from the undamaged bytes, so the damage of one case never reaches the
    // next.
    WriteFileBytes(file, good);
    const int32_t pageNo = DamageFirstPage(file, c.pageType, c.filler);
    ASSERT_GE(pageNo, 0) << c.what;
    const std::vector<uint8_t> damaged = FileBytes(file);
    EXPECT_EQ(Run(CheckCommand, {file}), kFailed) << c.what << "\n" << out.str() << err.str();
    // The report must name the damaged page by the number DamageFirstPage returned, and c.finding
    // must name the field or table it belongs to.
    EXPECT_NE(out.str().find("pagina " + std::to_string(pageNo) + ":"), std::string::npos) << c.what << "\n"
                                                                                           << out.str();
    EXPECT_NE(out.str().find(c.finding), std::string::npos) << c.what << "\n" << out.str();
    // Check only reads: the damaged bytes must stay exactly as they were.
    EXPECT_EQ(FileBytes(file), damaged) << c.what;
  }
}

TEST_F(DatabaseToolTest, RepairKeepsWhatCanBeReadOrLeavesTheFileAsItWas) {
  MakeNotes(file);
  // Kept to compare with the backup the first repair makes.
  const std::vector<uint8_t> made = FileBytes(file);
  ASSERT_EQ(Run(RepairCommand, {file}), kDone) << err.str();
  EXPECT_NE(out.str().find("er ging niets verloren"), std::string::npos) << out.str();
  // A repair of a good file loses nothing, and the file as it was before is kept under file +
  // ".bak".
  EXPECT_NE(out.str().find("bewaard als " + file + ".bak\n"), std::string::npos) << out.str();
  EXPECT_EQ(FileBytes(file + ".bak"), made);
  EXPECT_EQ(Count(file), "40");
  // The repaired file, restored later as the base for the index case.
  const std::vector<uint8_t> good = FileBytes(file);

  // A lost BLOB page costs the values on it, and the repair says how many; the file passes the
  // check afterwards, and the damaged one is kept.
  DamageFirstPage(file, dud::ptTableBlob, 0);
  const std::vector<uint8_t> damagedBlob = FileBytes(file);
  ASSERT_EQ(Run(RepairCommand, {file}), kDone) << out.str() << err.str();
  // Only memo values on the zeroed page are lost, so 0 records are dropped and the count below
  // stays 40.
  EXPECT_NE(out.str().find("tabel Notes: 0 records weggelaten, "), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("niets verloren"), std::string::npos) << out.str();
  // file + ".bak" already exists from the first repair, so this backup is named file + ".bak.1".
  EXPECT_EQ(FileBytes(file + ".bak.1"), damagedBlob);
  EXPECT_EQ(Run(CheckCommand, {file}), kDone) << out.str();
  EXPECT_EQ(Count(file), "40");

  // A table whose index cannot be read does not open, so it cannot be copied: nothing changes.
  WriteFileBytes(file, good);
  // The file was first restored to the repaired bytes, so only an index page is damaged here.
  DamageFirstPage(file, dud::ptTableIndex, 0);
  const std::vector<uint8_t> damaged = FileBytes(file);
  EXPECT_EQ(Run(RepairCommand, {file}), kFailed);
  EXPECT_NE(err.str().find("Native error: 20153"), std::string::npos) << err.str();
  // A failed repair must leave the damaged file byte for byte as it was.
  EXPECT_EQ(FileBytes(file), damaged);

  const std::string garbage = directory.File("garbage.dud");
  // Three pages of one repeated byte carry no page tag; the repair must fail and keep every byte.
  WriteFileBytes(garbage, std::vector<uint8_t>(3 * kPageSize, 0x33));
  EXPECT_EQ(Run(RepairCommand, {garbage}), kFailed);
  EXPECT_EQ(FileBytes(garbage), std::vector<uint8_t>(3 * kPageSize, 0x33));
}

TEST_F(DatabaseToolTest, EverySubcommandRefusesAFileThatIsNoDatabaseAndLeavesIt) {
  const std::string garbage = directory.File("garbage.dud");
  // Two pages and 17 bytes of 0xC3, neither a whole number of pages nor tagged as a page.
  const std::vector<uint8_t> bytes(2 * kPageSize + 17, 0xC3);
  WriteFileBytes(garbage, bytes);
  const std::string copy = directory.File("copy.dud");
  struct Case {
    const char* what;
    int (*command)(const Arguments&, ToolContext&);
    Arguments arguments;
  };
  const Case cases[] = {
      {"check", CheckCommand, {garbage}},       {"backup", BackupCommand, {garbage, copy}},
      {"repair", RepairCommand, {garbage}},     {"shop", ShopCommand, {garbage, "--name", "X"}},
      {"password", PasswordCommand, {garbage}},
  };
  for (const Case& c : cases) {
    // Reset for every case, so a failure cannot come from the password questions running out of
    // answers.
    answers = {"nieuw", "nieuw"};
    EXPECT_EQ(Run(c.command, c.arguments), kFailed) << c.what;
    // Every refusal is reported on err with the program prefix.
    EXPECT_TRUE(err.str().starts_with("zavro_database: ")) << c.what << ": " << err.str();
    EXPECT_EQ(FileBytes(garbage), bytes) << c.what;
  }
  // A refused backup creates no copy.
  EXPECT_FALSE(std::filesystem::exists(copy));
  // A missing file fails with its own message rather than being created.
  EXPECT_EQ(Run(CheckCommand, {directory.File("missing.dud")}), kFailed);
  EXPECT_NE(err.str().find("bestaat niet"), std::string::npos) << err.str();
}

TEST_F(DatabaseToolTest, BackupCopiesAGoodOrADamagedFileExactly) {
  MakeNotes(file);
  const std::string copy = directory.File("copy.dud");
  ASSERT_EQ(Run(BackupCommand, {file, copy}), kDone) << err.str();
  // The copy is byte-identical and opens with all 40 rows.
  EXPECT_EQ(FileBytes(copy), FileBytes(file));
  EXPECT_EQ(Count(copy), "40");
  // A damaged file is copied as it is, so that a repair can be tried on one of the two.
  for (uint16_t pageType : {dud::ptTableBlob, dud::ptTableIndex}) {
    // The damage accumulates: the second pass has both a zeroed BLOB page and a zeroed index page,
    // and the backup still copies byte for byte.
    DamageFirstPage(file, pageType, 0);
    ASSERT_EQ(Run(BackupCommand, {file, copy}), kDone) << err.str();
    EXPECT_EQ(FileBytes(copy), FileBytes(file));
  }
  // Copying a file onto itself fails and leaves no temporary copy.
  EXPECT_EQ(Run(BackupCommand, {file, file}), kFailed);
  EXPECT_FALSE(std::filesystem::exists(copy + ".tmp"));
}

// A writer in another process commits a pair of rows, one in each of two tables, per transaction,
// holding the file single-user as the till does; every backup taken meanwhile is a finished
// commit (the check finds no commit under way in it) with both tables at the same count.
TEST_F(DatabaseToolTest, BackupTakesACommittedStateWhileAnotherProcessWrites) {
  {
    // Created and closed in its own scope, before the writer process opens the file.
    OpenDatabase pairs(file, "", true);
    pairs.Execute("CREATE TABLE A (n INTEGER, m MEMO)");
    pairs.Execute("CREATE TABLE B (n INTEGER)");
  }
  // ready tells the parent that the first pair is committed; stop tells the child to finish.
  int ready[2], stop[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(stop), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    OpenDatabase pairs(file);
    // One row in A and one in B per transaction, so any committed state has equal counts.
    for (int n = 1;; ++n) {
      pairs.database.StartTransaction();
      // Large enough for a commit to write many pages.
      pairs.Execute("INSERT INTO A (n, m) VALUES (" + std::to_string(n) + ", '" + std::string(200000, 'm') +
                    "')");
      pairs.Execute("INSERT INTO B (n) VALUES (" + std::to_string(n) + ")");
      pairs.database.Commit();
      // Signals once, after the first commit, so every backup has at least one pair; a failed
      // write ends the child with status 2.
      if (n == 1 && write(ready[1], "r", 1) != 1) _exit(2);
      pollfd poll{stop[0], POLLIN, 0};
      // Polls without waiting (timeout 0) between commits. _exit ends the child without atexit
      // handlers or static destructors, which belong to the test process it was forked from.
      if (::poll(&poll, 1, 0) > 0) _exit(0);
    }
  }
  char signal;
  // Blocks until the first pair is committed, which is why every copy below must count more than
  // zero rows.
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  std::vector<std::string> copies;
  for (int i = 0; i < 10; ++i) {
    copies.push_back(directory.File("pairs" + std::to_string(i) + ".dud"));
    EXPECT_EQ(Run(BackupCommand, {file, copies.back()}), kDone) << err.str();
  }
  // The file in use is checked in a copy, which a half-written commit cannot disturb.
  EXPECT_EQ(Run(CheckCommand, {file}), kDone) << out.str();
  EXPECT_NE(out.str().find("is in gebruik"), std::string::npos) << out.str();
  ASSERT_EQ(write(stop[1], "s", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  // Exit status 0 means the child left through the stop branch, not through a failed ready write.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const std::string& copy : copies) {
    EXPECT_EQ(Run(CheckCommand, {copy}), kDone) << out.str();
    OpenDatabase backup(copy);
    const std::string a = backup.Value("SELECT COUNT(*) FROM A");
    EXPECT_NE(a, "0");
    // Equal counts in A and B mean the copy holds no part of an unfinished transaction.
    EXPECT_EQ(a, backup.Value("SELECT COUNT(*) FROM B"));
  }
}

TEST_F(DatabaseToolTest, ShopWritesOnlyTheGivenFieldsOfTheOneRow) {
  const std::string till = directory.File("zavro.dud");
  ASSERT_EQ(Run(CreateCommand, {till}), kDone);
  // Joins the row count and the six fields with '|', so the single row and each field are compared
  // in one string.
  auto shop = [&] {
    OpenDatabase database(till);
    return database.Value("SELECT COUNT(*) FROM [Default]") + "|" +
           database.Value(
               "SELECT Naam || '|' || Adres || '|' || Postcode || '|' || Woonplaats || '|' || Telefoon || "
               "'|' || Btw FROM [Default]");
  };
  ASSERT_EQ(Run(ShopCommand, {till, "--name", "De Kroon", "--address", "Markt 1", "--city", "9000 Gent",
                              "--phone", "09 123 45 67", "--vat", "BE 0123.456.789"}),
            kDone)
      << err.str();
  // --city "9000 Gent" is split at its first space into Postcode 9000 and Woonplaats Gent.
  EXPECT_EQ(shop(), "1|De Kroon|Markt 1|9000|Gent|09 123 45 67|BE 0123.456.789");
  // Only city and phone are given, so name, address and VAT must keep their values; "B-2000
  // Antwerpen Zuid" splits into B-2000 and "Antwerpen Zuid".
  ASSERT_EQ(Run(ShopCommand, {till, "--city", "B-2000 Antwerpen Zuid", "--phone", "03 111"}), kDone)
      << err.str();
  EXPECT_EQ(shop(), "1|De Kroon|Markt 1|B-2000|Antwerpen Zuid|03 111|BE 0123.456.789");
  // Too long for its field: nothing at all is written.
  EXPECT_EQ(Run(ShopCommand, {till, "--phone", "04", "--name", std::string(36, 'x')}), kFailed);
  // Naam allows 35 characters, one fewer than the 36 given; the phone 04 from the same call must
  // not be written either.
  EXPECT_NE(err.str().find("Naam mag hoogstens 35 tekens"), std::string::npos) << err.str();
  EXPECT_EQ(shop(), "1|De Kroon|Markt 1|B-2000|Antwerpen Zuid|03 111|BE 0123.456.789");
  // No field option at all, or an unknown one such as --fax, is a usage error.
  EXPECT_EQ(Run(ShopCommand, {till}), kUsageError);
  EXPECT_EQ(Run(ShopCommand, {till, "--fax", "1"}), kUsageError);
}

TEST_F(DatabaseToolTest, PasswordSetsChangesAndRemovesTheEncryption) {
  MakeNotes(file);
  // The file has no password yet, so both answers go to the two new-password questions.
  answers = {"geheim", "geheim"};
  ASSERT_EQ(Run(PasswordCommand, {file}), kDone) << err.str();
  // Once encrypted, opening with no password throws.
  EXPECT_ANY_THROW(OpenDatabase(file, ""));
  EXPECT_EQ(Count(file, "geheim"), "40");
  // With answers empty the password question gets nullopt and check fails.
  EXPECT_EQ(Run(CheckCommand, {file}), kFailed) << "no password given";
  answers = {"geheim"};
  EXPECT_EQ(Run(CheckCommand, {file}), kDone) << out.str() << err.str();

  struct Refused {
    const char* what;
    std::deque<std::string> answers;
  };
  // Each case fails at a different point: a wrong current password, two new passwords that differ,
  // and nullopt for the new-password questions.
  const Refused refused[] = {
      {"a wrong current password", {"fout", "nieuw", "nieuw"}},
      {"two different new ones", {"geheim", "nieuw", "anders"}},
      {"no answer", {"geheim"}},
  };
  const std::vector<uint8_t> encrypted = FileBytes(file);
  // Compared after each refusal: no refused attempt may change the file.
  for (const Refused& r : refused) {
    answers = r.answers;
    EXPECT_EQ(Run(PasswordCommand, {file}), kFailed) << r.what;
    EXPECT_EQ(FileBytes(file), encrypted) << r.what;
  }

  answers = {"geheim", "ander", "ander"};
  ASSERT_EQ(Run(PasswordCommand, {file}), kDone) << err.str();
  EXPECT_EQ(Count(file, "ander"), "40");
  // The current password followed by an empty new one twice removes the encryption, so the file
  // opens and checks without a password.
  answers = {"ander", "", ""};
  ASSERT_EQ(Run(PasswordCommand, {file}), kDone) << err.str();
  EXPECT_EQ(Count(file), "40");
  EXPECT_EQ(Run(CheckCommand, {file}), kDone) << out.str();
  // No copy is left beside the file.
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

TEST_F(DatabaseToolTest, ConvertRewritesBetweenTheFormatsKeepingRowsAndPassword) {
  // A password-protected file in the 4.9 format, which is not sealed.
  MakeNotes(file, "geheim", dud::testing::kVersion49);
  ASSERT_FALSE(ReadStoredFormat(file).Sealed);
  answers = {"fout"};
  const std::vector<uint8_t> before = FileBytes(file);
  // A wrong password fails without any change.
  EXPECT_EQ(Run(ConvertCommand, {file}), kFailed);
  EXPECT_EQ(FileBytes(file), before);

  answers = {"geheim"};
  ASSERT_EQ(Run(ConvertCommand, {file}), kDone) << err.str();
  EXPECT_EQ(out.str(), file + " is omgezet naar het verzegelde formaat (versie 5.0)\n");
  EXPECT_TRUE(ReadStoredFormat(file).Sealed);
  EXPECT_EQ(Count(file, "geheim"), "40");
  answers = {"geheim"};
  // A second convert finds the file already sealed and reports that instead of rewriting it.
  ASSERT_EQ(Run(ConvertCommand, {file}), kDone) << err.str();
  EXPECT_EQ(out.str(), file + " is al in het verzegelde formaat (versie 5.0)\n");
  answers = {"geheim"};
  EXPECT_EQ(Run(CheckCommand, {file}), kDone) << out.str() << err.str();

  answers = {"geheim"};
  // --versie-4.9 rewrites the file back to the unsealed format; it still opens with the same
  // password.
  ASSERT_EQ(Run(ConvertCommand, {file, "--versie-4.9"}), kDone) << err.str();
  EXPECT_FALSE(ReadStoredFormat(file).Sealed);
  EXPECT_EQ(Count(file, "geheim"), "40");
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
}

TEST_F(DatabaseToolTest, SingleDesStillEncryptsButIsCalledWeak) {
  MakeNotes(file);
  answers = {"geheim", "geheim"};
  // 9 is not an accepted algorithm number, so the command fails.
  EXPECT_EQ(Run(PasswordCommand, {file, "--algoritme", "9"}), kFailed);
  answers = {"geheim", "geheim"};
  // 2 selects DES: the file is encrypted with it, and a warning naming it goes to err.
  ASSERT_EQ(Run(PasswordCommand, {file, "--algoritme", "2"}), kDone) << err.str();
  EXPECT_NE(err.str().find("DES (algoritme 2)"), std::string::npos) << err.str();
  EXPECT_EQ(ReadStoredFormat(file).Algorithm, dud::kEncryptionDes);
  EXPECT_EQ(Count(file, "geheim"), "40");
  // Kept on conversion, and called weak again.
  answers = {"geheim"};
  ASSERT_EQ(Run(ConvertCommand, {file, "--versie-4.9"}), kDone) << err.str();
  EXPECT_NE(err.str().find("DES (algoritme 2)"), std::string::npos) << err.str();
  EXPECT_EQ(ReadStoredFormat(file).Algorithm, dud::kEncryptionDes);
  // Three answers: the current password and the new one twice; with algorithm 1 nothing is written
  // to err.
  answers = {"geheim", "geheim", "geheim"};
  ASSERT_EQ(Run(PasswordCommand, {file, "--algoritme", "1"}), kDone) << err.str();
  EXPECT_EQ(err.str(), "");
}

TEST(ZavroDatabaseProgram, TakesSubcommandsAndTheOlderCreateForm) {
  ScratchDirectory directory;
  // Runs the built program in the scratch directory, all arguments given as one string.
  const auto run = [&](const std::string& arguments) {
    return tools_testing::RunProgram(ZAVRO_DATABASE_PROGRAM, arguments, "", directory);
  };
  const std::string file = "'" + directory.File("zavro.dud") + "'";
  // The older form, a file name followed by --demo, creates the file.
  EXPECT_EQ(run(file + " --demo").exitCode, kDone);
  EXPECT_EQ(run("check " + file).exitCode, kDone);
  // create on a file that now exists fails.
  EXPECT_EQ(run("create " + file).exitCode, kFailed);
  const tools_testing::ProgramRun help = run("--help");
  EXPECT_EQ(help.exitCode, kDone);
  for (const char* subcommand : {"create", "check", "backup", "repair", "shop", "password", "convert"})
    EXPECT_NE(help.out.find(std::string("  ") + subcommand + " "), std::string::npos) << subcommand;
  EXPECT_EQ(run("").exitCode, kUsageError);
  // "verify" matches no subcommand. Its second argument is not --demo, so it is not the older
  // create form either, and the result is a usage error.
  EXPECT_EQ(run("verify " + file).exitCode, kUsageError);
}

}  // namespace
}  // namespace database_tool
