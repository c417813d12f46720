// Turns the engine's error table (lines "<codes>\t<text>") into a C++ source file holding one
// sorted array of {code, text}. Fails the build on a malformed line or a code given twice.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& file, int line, const std::string& why) {
  std::cerr << file << ":" << line << ": " << why << "\n";
  std::exit(1);
}

long ParseCode(const std::string& s, const std::string& file, int line) {
  if (s.empty()) Fail(file, line, "empty code");
  size_t used = 0;
  long value = 0;
  try {
    value = std::stol(s, &used);
  } catch (...) {
    used = 0;
  }
  if (used != s.size()) Fail(file, line, "bad code '" + s + "'");
  return value;
}

// Expands "10000,10004-10006,-3" into its codes. A leading '-' is a negative code, not a range.
std::vector<long> ParseCodes(const std::string& list, const std::string& file, int line) {
  std::vector<long> codes;
  std::stringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    size_t dash = item.find('-', 1);
    if (dash == std::string::npos) {
      codes.push_back(ParseCode(item, file, line));
      continue;
    }
    long first = ParseCode(item.substr(0, dash), file, line);
    long last = ParseCode(item.substr(dash + 1), file, line);
    if (last < first) Fail(file, line, "empty range '" + item + "'");
    for (long c = first; c <= last; ++c) codes.push_back(c);
  }
  return codes;
}

// Writes the text as a C string literal body. Backslash escapes of the table pass through; quotes
// are escaped here.
std::string CLiteral(const std::string& text, const std::string& file, int line) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      if (i + 1 >= text.size()) Fail(file, line, "dangling backslash");
      char e = text[++i];
      if (e != 'r' && e != 'n' && e != '\\') Fail(file, line, std::string("unknown escape \\") + e);
      out += '\\';
      out += e;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: generate_error_table <error_table.txt> <output.cpp>\n";
    return 2;
  }
  const std::string input = argv[1];
  std::ifstream in(input);
  if (!in) Fail(input, 0, "cannot open");

  std::vector<std::string> texts;
  std::map<long, size_t> codeToText;
  std::string lineText;
  int lineNo = 0;
  while (std::getline(in, lineText)) {
    ++lineNo;
    if (lineText.empty() || lineText[0] == '#') continue;
    size_t tab = lineText.find('\t');
    if (tab == std::string::npos || tab + 1 >= lineText.size()) Fail(input, lineNo, "expected <codes><TAB><text>");
    texts.push_back(CLiteral(lineText.substr(tab + 1), input, lineNo));
    for (long code : ParseCodes(lineText.substr(0, tab), input, lineNo)) {
      if (!codeToText.emplace(code, texts.size() - 1).second)
        Fail(input, lineNo, "code " + std::to_string(code) + " is given twice");
    }
  }

  std::ofstream out(argv[2]);
  out << "// Generated from the engine's error table; do not edit.\n"
         "#include \"engine/core/error_table.h\"\n\n"
         "namespace dud {\nnamespace {\n";
  for (size_t i = 0; i < texts.size(); ++i) out << "constexpr char kText" << i << "[] = \"" << texts[i] << "\";\n";
  out << "}  // namespace\n\nconst ErrorTableEntry kErrorTable[] = {\n";
  for (const auto& [code, text] : codeToText) out << "    {" << code << ", kText" << text << "},\n";
  out << "};\n\nconst size_t kErrorTableSize = " << codeToText.size() << ";\n\n}  // namespace dud\n";
  return out ? 0 : 1;
}
