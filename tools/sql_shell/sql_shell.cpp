/*
 * Holds Shell's construction, its lazy opening of the database and its run loop. The constructor
 * only configures the database component: a unique name, the file or MEMORY, and callbacks for
 * repair and password. Database() creates the file if needed and connects on first use, and
 * statements and table commands go through it. Run feeds lines to a StatementSplitter, sends "."
 * lines outside a pending statement to ExecuteDotCommand and each complete statement to
 * ExecuteStatement. Perform wraps both calls, turning an exception into a "Fout:" message and a
 * false result.
 */
#include "tools/sql_shell/sql_shell.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "engine/dataset/query_dataset.h"
#include "engine/dataset/table_dataset.h"
#include "platform/os/file_system.h"
#include "tools/sql_shell/result_reader.h"
#include "tools/sql_shell/statement_splitter.h"

namespace sql_shell {
namespace {

constexpr const char* kMemory = "MEMORY";

// The match is case-insensitive: "memory" and "Memory" also select the in-memory database.
bool IsMemory(const std::string& fileName) {
  if (fileName.size() != 6) return false;
  for (size_t i = 0; i < fileName.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(fileName[i])) != kMemory[i]) return false;
  return true;
}

// A name of its own for each shell's database component.
std::string NewDatabaseName() {
  // The atomic counter gives ZavroSqlShell1, ZavroSqlShell2 and so on, so shells in one process
  // never share a component name.
  static std::atomic<int> count{0};
  return "ZavroSqlShell" + std::to_string(++count);
}

// Whether the statement gives rows: its first word, past blanks, comments and "(", is SELECT.
bool GivesRows(std::string_view sql) {
  size_t i = 0;
  for (;;) {
    while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '(')) ++i;
    if (sql.substr(i, 2) == "--") {
      i = sql.find('\n', i);
      if (i == std::string_view::npos) return false;
    } else if (sql.substr(i, 2) == "/*") {
      i = sql.find("*/", i + 2);
      if (i == std::string_view::npos) return false;
      i += 2;
    } else {
      break;
    }
  }
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
  return word == "SELECT";
}

std::string SecondsText(std::chrono::steady_clock::duration elapsed) {
  char text[32];
  // Three decimals: 1.23456 seconds becomes "1.235".
  std::snprintf(text, sizeof text, "%.3f", std::chrono::duration<double>(elapsed).count());
  return text;
}

}  // namespace

Shell::Shell(const std::string& fileName, std::ostream& out, std::ostream& err)
    : fileName_(fileName), out_(out), err_(err), database_(nullptr, NewDatabaseName()) {
  // An in-memory database is named MEMORY. A file database uses the component's own unique name.
  database_.SetDatabaseName(IsMemory(fileName) ? kMemory : database_.Name());
  if (!IsMemory(fileName)) database_.SetDatabaseFileName(fileName);
  // A file that was not closed properly opens as it is: zavro_database repair is the way to mend it.
  database_.OnNeedRepair = [this](dud::TDUDDatabase&, bool& repair) {
    repair = false;
    err_ << "Let op: " << fileName_ << " werd niet correct gesloten; zavro_database check en repair "
         << "onderzoeken en herstellen het.\n";
  };
  database_.OnPassword = [this](dud::TDUDDatabase& database, bool& continueOpening) {
    // Opening stops by default: without a callback, or without an answer, continueOpening stays
    // false.
    continueOpening = false;
    if (!AskPassword) return;
    const std::optional<std::string> password = AskPassword("Wachtwoord van " + fileName_ + ": ");
    if (!password) return;
    database.SetPassword(*password);
    continueOpening = true;
  };
}

Shell::~Shell() {
  try {
    // Exceptions are caught here, because a throwing destructor would end the program.
    database_.SetConnected(false);
  } catch (const std::exception& e) {
    err_ << "Fout: " << e.what() << '\n';
  }
}

dud::TDUDDatabase& Shell::Database() {
  if (database_.Connected()) return database_;
  // A missing file is created, except for MEMORY. Once connected, later calls return at the first
  // line.
  if (!IsMemory(fileName_) && !os::FileExists(fileName_)) database_.CreateDatabase();
  database_.SetConnected(true);
  return database_;
}

void Shell::PrepareTable(dud::TDUDTable& table, const std::string& tableName) {
  // Database() is called here to open the database, so its session and database names are set
  // before the table takes them.
  Database();
  table.SetSessionName(database_.SessionName());
  table.SetDatabaseName(database_.DatabaseName());
  table.SetTableName(tableName);
}

bool Shell::Perform(const std::function<void()>& action) {
  try {
    action();
    return true;
  } catch (const std::exception& e) {
    err_ << "Fout: " << e.what() << '\n';
  }
  return false;
}

bool Shell::Run(LineSource& lines, bool stopOnError) {
  // The caller's setting is saved and restored, so a nested Run, such as one for .read, leaves it
  // as it was.
  const bool outerStopOnError = stopOnError_;
  stopOnError_ = stopOnError;
  StatementSplitter splitter;
  bool succeeded = true;
  auto perform = [&](const std::function<void()>& action) {
    if (!Perform(action)) succeeded = false;
    // Returns whether to go on: after a failure only when not stopping on errors. succeeded stays
    // false once any action fails.
    return succeeded || !stopOnError;
  };
  std::string line;
  bool goOn = true;
  // Pending() tells the line source whether this line continues a statement.
  while (goOn && !quit_ && lines.ReadLine(line, splitter.Pending())) {
    const size_t start = line.find_first_not_of(" \t");
    // A "." line starts a dot command only between statements, after leading blanks or tabs.
    // Inside a pending statement it is SQL text.
    if (!splitter.Pending() && start != std::string::npos && line[start] == '.') {
      goOn = perform([&] { ExecuteDotCommand(line.substr(start)); });
      continue;
    }
    // One line may complete no statement, one statement or several.
    for (const std::string& statement : splitter.AddLine(line)) {
      goOn = perform([&] { ExecuteStatement(statement); });
      if (!goOn || quit_) break;
    }
  }
  // The input ended in the middle of a statement: it is run as if its ";" followed.
  if (goOn && !quit_) {
    const std::string rest = splitter.TakeRest();
    if (!rest.empty()) perform([&] { ExecuteStatement(rest); });
  }
  stopOnError_ = outerStopOnError;
  return succeeded;
}

bool Shell::RunText(std::string_view text, bool stopOnError) {
  // The text is read like a file, so a single -c argument can hold several statements and dot
  // commands.
  std::istringstream in{std::string(text)};
  StreamLineSource lines(in);
  return Run(lines, stopOnError);
}

void Shell::ExecuteStatement(const std::string& sql) {
  // The database is opened before the query takes its session and database names.
  Database();
  const auto started = std::chrono::steady_clock::now();
  dud::TDUDQuery query;
  query.SetSessionName(database_.SessionName());
  query.SetDatabaseName(database_.DatabaseName());
  // The text goes to the engine as typed: a ":" is no parameter of the shell's.
  query.SetParamCheck(false);
  query.SetSQL({sql});
  // SELECTs are opened and their rows written. Every other statement goes through ExecSQL and
  // prints nothing but the time.
  if (GivesRows(sql)) {
    query.Open();
    if (plan_) Out() << query.Plan() << (query.Plan().ends_with('\n') ? "" : "\n");
    const ResultSet result = ReadResult(query);
    // The query is closed before writing, with all its rows already copied into result.
    query.Close();
    WriteResult(result, mode_, headers_, Out());
  } else {
    query.ExecSQL();
  }
  if (timer_) Out() << "Tijd: " << SecondsText(std::chrono::steady_clock::now() - started) << " s\n";
  Out().flush();
  // A failed write becomes an exception, so Perform reports it and the statement counts as failed.
  if (!Out()) throw std::runtime_error("kan de uitvoer niet schrijven");
}

std::vector<std::string> Shell::TableNames() {
  std::vector<std::string> names;
  Database().EngineSession()->GetTableNames(names);
  // The sort ignores case byte by byte: "b", "A", "C" sort as A, b, C.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
  });
  return names;
}

}  // namespace sql_shell
