#pragma once
// Automation scripts: one command a line, '#' starts a comment, blank lines are skipped.
// Words are split on spaces; a word in double quotes may hold spaces ("Create Room").
// The commands and what they print are in docs/automation.md.
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.hpp"

namespace hw::engine::automation {

struct Command {
  int line = 0;      // 1-based line in the script
  std::string name;  // "wait", "click", ...
  std::vector<std::string> args;
  std::vector<bool> quoted;  // per argument: written in double quotes (a string for `call`)
  std::string rest;          // for `type` and `prefs set ... string`: the text after the fixed words
  std::string source;        // the line as written, without comment
};

// Parses and checks a whole script: every command known, with the right count and kind
// of arguments. The error names the line ("line 3: unknown command \"clik\"").
hw::Expected<std::vector<Command>, std::string> parse_script(std::string_view text);
hw::Expected<std::vector<Command>, std::string> load_script(const std::string& path);

// Splits a line into words, honouring double quotes; `rest_from` > 0 also returns the raw
// text after that many words (quotes removed when it is one quoted word).
std::vector<std::string> split_words(std::string_view line, std::size_t rest_from, std::string* rest,
                                     std::vector<bool>* quoted = nullptr);

}  // namespace hw::engine::automation
