// The shell driven in-process through its streams: results in every mode, errors and where a run
// stops, the dot commands, CSV import (all or nothing) and encrypted files.
#include "tools/sql_shell/sql_shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "engine/testing/disk_test_support.h"

namespace sql_shell {
namespace {

using dud::testing::ScratchDirectory;

// Shared fixture data: one table with a primary key on Nummer, a descending case-insensitive index
// on Naam, and two rows. The second row leaves Actief out so it stays NULL, and its name holds a
// comma; the CSV and JSON checks rely on both for quoting and null output.
constexpr const char* kArticles =
    "CREATE TABLE Artikel (Nummer INTEGER NOT NULL, Naam VARCHAR(30), Prijs FLOAT DEFAULT 0, "
    "Actief BOOLEAN, PRIMARY KEY (Nummer));\n"
    "CREATE INDEX IndexNaam ON Artikel (Naam DESC NOCASE);\n"
    "INSERT INTO Artikel (Nummer, Naam, Prijs, Actief) VALUES (1, 'Koffie', 2.5, TRUE);\n"
    "INSERT INTO Artikel (Nummer, Naam, Prijs) VALUES (2, 'Thee, groen', 2);\n";

// Each Run builds a fresh Shell over the same file. The data persists in the file, but dot-command
// settings (mode, headers, password) last only for one Run, so tests put them in the same text as
// the statements they affect.
class SqlShellTest : public ::testing::Test {
 protected:
  // Runs the text in a new shell on the test's file (a script: the first error stops it).
  bool Run(const std::string& text, bool stopOnError = true) {
    // Clearing both streams leaves out and err holding only this run's text, which every exact
    // comparison after a Run depends on.
    out.str("");
    err.str("");
    Shell shell(file, out, err);
    return shell.RunText(text, stopOnError);
  }
  // Written in binary so "\r\n" and embedded line breaks reach the file exactly as given; the path
  // is returned for .read or .import.
  std::string WriteFile(const std::string& name, const std::string& content) {
    const std::string path = directory.File(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Counts through the shell itself: CSV without headers prints just the number and "\r\n", and
  // stoll stops at the line end. Because it calls Run, it overwrites out and err.
  int64_t Count(const std::string& table) {
    EXPECT_TRUE(Run(".mode csv\n.headers off\nSELECT COUNT(*) FROM " + table + ";")) << err.str();
    return std::stoll(out.str());
  }

  ScratchDirectory directory;
  // Reassigning file between Runs points the next shell at another database; the schema test does
  // this to rebuild a table in a second file.
  std::string file = directory.File("shell.dud");
  std::ostringstream out, err;
};

TEST_F(SqlShellTest, ShowsResultsInEveryModeFromAFileItCreated) {
  ASSERT_TRUE(Run(kArticles)) << err.str();
  const std::string select = "SELECT Nummer, Naam, Prijs, Actief FROM Artikel ORDER BY Nummer;";
  ASSERT_TRUE(Run(select)) << err.str();
  // The boxed table right-aligns numbers, left-aligns text and writes NULL out in full.
  EXPECT_EQ(out.str(),
            "+--------+-------------+-------+--------+\n"
            "| Nummer | Naam        | Prijs | Actief |\n"
            "+--------+-------------+-------+--------+\n"
            "|      1 | Koffie      |   2.5 | true   |\n"
            "|      2 | Thee, groen |     2 | NULL   |\n"
            "+--------+-------------+-------+--------+\n");
  ASSERT_TRUE(Run(".mode csv\n" + select));
  // CSV ends lines with "\r\n", quotes the field holding a comma and leaves the NULL Actief as an
  // empty last field.
  EXPECT_EQ(out.str(), "Nummer,Naam,Prijs,Actief\r\n1,Koffie,2.5,true\r\n2,\"Thee, groen\",2,\r\n");
  ASSERT_TRUE(Run(".mode json\n" + select));
  // JSON writes each row as an object on its own line and NULL as null.
  EXPECT_EQ(out.str(),
            "[\n  {\"Nummer\": 1, \"Naam\": \"Koffie\", \"Prijs\": 2.5, \"Actief\": true},\n"
            "  {\"Nummer\": 2, \"Naam\": \"Thee, groen\", \"Prijs\": 2, \"Actief\": null}\n]\n");
  // With headers off and one column, line mode gives a single "column = value" line.
  ASSERT_TRUE(Run(".mode line\n.headers off\nSELECT Naam FROM Artikel WHERE Nummer = 1;"));
  EXPECT_EQ(out.str(), "Naam = Koffie\n");
  // A statement the input ends without its ";" still runs.
  ASSERT_TRUE(Run(".mode csv\n.headers off\nSELECT Naam\nFROM Artikel\nWHERE Nummer = 2"));
  // The three lines reach the engine as one statement joined by line breaks, run when the input
  // ends.
  EXPECT_EQ(out.str(), "\"Thee, groen\"\r\n");
}

TEST_F(SqlShellTest, AScriptStopsAtItsFirstErrorWithTheCodedEngineMessage) {
  ASSERT_TRUE(Run(kArticles));
  // The first DELETE removes row 1, SELEKT fails, and the last DELETE, which would empty the
  // table, is never reached.
  EXPECT_FALSE(Run("DELETE FROM Artikel WHERE Nummer = 1;\nSELEKT 1;\nDELETE FROM Artikel;"));
  // The whole of err must be one line: a prefix, any text, then a five-digit native code starting
  // with 30.
  EXPECT_TRUE(std::regex_search(err.str(), std::regex("^Fout: .*Native error: 30\\d{3}\n$"))) << err.str();
  EXPECT_EQ(Count("Artikel"), 1) << "the statement before the error stays done, the one after it never ran";

  // Interactively the shell reports and goes on.
  EXPECT_FALSE(Run("SELECT * FROM Nergens;\n.bogus\nDELETE FROM Artikel;", false));
  // With stopOnError false, both the unknown table and the unknown dot command are reported, and
  // the DELETE after them still runs, hence the count of 0.
  EXPECT_NE(err.str().find("Nergens"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("onbekende opdracht .bogus"), std::string::npos) << err.str();
  EXPECT_EQ(Count("Artikel"), 0);

  // Wrong arguments of commands are errors too, and .quit ends the run before what follows.
  for (const char* wrong : {".mode xml", ".headers maybe", ".import only-one", ".read"})
    EXPECT_FALSE(Run(wrong)) << wrong;
  // .quit counts as success; the invalid statement after it is never parsed.
  EXPECT_TRUE(Run(".quit\nSELEKT;"));
}

TEST_F(SqlShellTest, DescribesTheTablesAndTheirIndexes) {
  // Order is written in brackets in the CREATE, and .tables lists it without them.
  ASSERT_TRUE(Run(kArticles + std::string("CREATE TABLE [Order] (Id AUTOINC, Tafel VARCHAR(10));")));
  ASSERT_TRUE(Run(".tables"));
  EXPECT_EQ(out.str(), "Artikel\nOrder\n");
  ASSERT_TRUE(Run(".indexes Artikel"));
  // The primary key appears as an index named C_PK$Nummer, listed before IndexNaam.
  EXPECT_EQ(out.str(), "C_PK$Nummer\nIndexNaam\n");
  ASSERT_TRUE(Run(".schema Artikel"));
  const std::string schema = out.str();
  // .schema writes the types as the engine keeps them: VARCHAR becomes STRING, BOOLEAN becomes
  // LOGICAL, and the primary key carries its index name.
  EXPECT_EQ(schema,
            "CREATE TABLE Artikel (\n"
            "  Nummer INTEGER NOT NULL,\n"
            "  Naam STRING(30),\n"
            "  Prijs FLOAT DEFAULT 0,\n"
            "  Actief LOGICAL,\n"
            "  PRIMARY KEY [C_PK$Nummer] (Nummer)\n"
            ");\n"
            "CREATE INDEX IndexNaam ON Artikel (Naam DESC NOCASE);\n");
  // The text makes the same table again.
  file = directory.File("again.dud");
  // Running the printed schema on an empty file and printing it again must give the same text, so
  // .schema output is itself valid input.
  ASSERT_TRUE(Run(schema)) << err.str();
  ASSERT_TRUE(Run(".schema Artikel"));
  EXPECT_EQ(out.str(), schema);
  file = directory.File("shell.dud");
  // Back in the first file, the schema of Order brackets the name as well.
  ASSERT_TRUE(Run(".schema Order"));
  EXPECT_TRUE(out.str().starts_with("CREATE TABLE [Order] (\n  Id AUTOINC,\n")) << out.str();
}

TEST_F(SqlShellTest, ReadsScriptsAndWritesOutputFilesTimesAndPlans) {
  // The script ends with .mode csv; that mode outlives the .read and governs the SELECTs after it.
  const std::string script = WriteFile("script.sql", std::string(kArticles) + ".mode csv\n");
  const std::string output = directory.File("out.csv");
  // .output sends the first SELECT to a file, and the bare .output returns output to out, where
  // the plan, the second result and the timer line go.
  ASSERT_TRUE(Run(".read " + script + "\n.output " + output +
                  "\nSELECT Nummer FROM Artikel ORDER BY Nummer;\n"
                  ".output\n.timer on\n.plan on\nSELECT Naam FROM Artikel WHERE Nummer = 1;"))
      << err.str();
  std::ifstream written(output, std::ios::binary);
  // The file holds only the first SELECT, in CSV with its header.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "Nummer\r\n1\r\n2\r\n");
  // The plan, the result (the mode set by the script stays), the time.
  EXPECT_TRUE(
      std::regex_search(out.str(), std::regex("Artikel[^]*\nNaam\r\nKoffie\r\nTijd: \\d+\\.\\d{3} s\n$")))
      << out.str();

  // A failing script fails the .read; a script that reads itself is refused.
  const std::string failing = WriteFile("failing.sql", "SELEKT;\n");
  // An error inside the read script makes the .read itself fail.
  EXPECT_FALSE(Run(".read " + failing));
  const std::string looping = directory.File("loop.sql");
  // The script's only line reads the script again, so the shell must detect the nesting and refuse
  // instead of recursing.
  WriteFile("loop.sql", ".read " + looping + "\n");
  EXPECT_FALSE(Run(".read " + looping));
  EXPECT_NE(err.str().find("leest zichzelf"), std::string::npos) << err.str();
}

TEST_F(SqlShellTest, ImportsACsvFileWhollyOrNotAtAll) {
  ASSERT_TRUE(Run(kArticles + std::string("DELETE FROM Artikel;")));
  // The header names columns in another order and case than the table and leaves Actief out. The
  // records check a quoted comma, doubled quotes, an empty field (a NULL Prijs) and a line break
  // inside quotes.
  const std::string good = WriteFile("good.csv",
                                     "naam,NUMMER,Prijs\r\n"
                                     "\"Cola, light\",10,2.8\r\n"
                                     "\"Wijn \"\"huis\"\"\",11,\r\n"
                                     "\"twee\nregels\",12,4\r\n");
  std::vector<int> percents;
  {
    // A shell of its own, so the progress callback can be set before .import runs.
    Shell shell(file, out, err);
    shell.OnImportProgress = [&](int percent) { percents.push_back(percent); };
    ASSERT_TRUE(shell.RunText(".import " + good + " Artikel", true)) << err.str();
  }
  // Progress is reported at least once, never goes down, and ends at 100.
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(percents.back(), 100);
  ASSERT_TRUE(Run(".mode csv\n.headers off\nSELECT Nummer, Naam, Prijs FROM Artikel ORDER BY Nummer;"));
  EXPECT_EQ(out.str(), "10,\"Cola, light\",2.8\r\n11,\"Wijn \"\"huis\"\"\",\r\n12,\"twee\nregels\",4\r\n");

  // Without a header every record holds all fields in the table's order.
  const std::string positional = WriteFile("positional.csv", "20,Bier,3,true\n21,Water,,false\n");
  ASSERT_TRUE(Run(".import " + positional + " Artikel")) << err.str();
  // The three rows from the first import plus these two make 5.
  EXPECT_EQ(Count("Artikel"), 5);

  struct Case {
    const char* what;
    const char* csv;
    const char* message;
  };
  // Each bad file starts with a valid row 30, so the count shows that row is rolled back along
  // with the bad one; the messages name the line of the bad record.
  const Case bad[] = {
      {"a missing field", "30,Soep,4,true\n31,Kaas\n", "regel 2: 4 velden verwacht, 2 gevonden"},
      {"a value that is no number", "30,Soep,4,true\n31,Kaas,veel,true\n", "regel 2: "},
      {"a duplicate key", "30,Soep,4,true\n10,Dubbel,1,true\n", "regel 2: "},
      {"broken quoting", "30,Soep,4,true\n31,\"Kaas,1,true\n", "regel "},
  };
  for (const Case& c : bad) {
    const std::string csv = WriteFile("bad.csv", c.csv);
    EXPECT_FALSE(Run(".import " + csv + " Artikel")) << c.what;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << c.what << ": " << err.str();
    EXPECT_EQ(Count("Artikel"), 5) << c.what << ": the rows before the bad one are not kept";
  }
  // A missing file, an unknown table and an import inside an open transaction all fail.
  EXPECT_FALSE(Run(".import " + directory.File("none.csv") + " Artikel"));
  EXPECT_FALSE(Run(".import " + good + " Nergens"));
  EXPECT_FALSE(Run("START TRANSACTION;\n.import " + good + " Artikel"));
}

TEST_F(SqlShellTest, OpensAnEncryptedFileWithItsPassword) {
  // A new file made after .password is encrypted with it.
  ASSERT_TRUE(Run(".password geheim\nCREATE TABLE t (a INTEGER);\nINSERT INTO t (a) VALUES (7);"))
      << err.str();
  // Without .password the encrypted file cannot be read, and the error carries a five-digit native
  // code.
  EXPECT_FALSE(Run("SELECT a FROM t;"));
  EXPECT_TRUE(std::regex_search(err.str(), std::regex("Native error: \\d{5}"))) << err.str();
  EXPECT_FALSE(Run(".password fout\nSELECT a FROM t;"));
  ASSERT_TRUE(Run(".password geheim\n.mode csv\n.headers off\nSELECT a FROM t;")) << err.str();
  EXPECT_EQ(out.str(), "7\r\n");

  // At a terminal the shell asks.
  std::vector<std::string> prompts;
  // No .password is given, so the shell calls AskPassword. The first answer is wrong, so it asks a
  // second time and succeeds, which the two prompts record.
  Shell shell(file, out, err);
  shell.AskPassword = [&](const std::string& prompt) -> std::optional<std::string> {
    prompts.push_back(prompt);
    return prompts.size() == 1 ? "fout" : "geheim";
  };
  // Cleared by hand because this shell is not made through Run.
  out.str("");
  EXPECT_TRUE(shell.RunText(".mode csv\nSELECT a FROM t;", true)) << err.str();
  EXPECT_EQ(prompts.size(), 2u);
  EXPECT_EQ(out.str(), "a\r\n7\r\n");
}

TEST_F(SqlShellTest, WorksInTheMemoryDatabase) {
  // Given "memory" as the name, the shell must not create a file of that name, which the last
  // check confirms.
  file = "memory";
  ASSERT_TRUE(
      Run("CREATE TABLE ShellMemoryTest (a INTEGER);\nINSERT INTO ShellMemoryTest (a) VALUES (3);\n"
          ".mode csv\nSELECT a * 2 AS b FROM ShellMemoryTest;\nDROP TABLE ShellMemoryTest;"))
      << err.str();
  EXPECT_EQ(out.str(), "b\r\n6\r\n");
  EXPECT_FALSE(std::filesystem::exists("memory"));
}

}  // namespace
}  // namespace sql_shell
