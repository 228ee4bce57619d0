#include "engine/automation/script.hpp"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace hw::engine::automation {

namespace {

// Drops '\r' too: load_script() reads in binary, so a line ending in CRLF still carries it after
// getline.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The whole word must be used up: "1e3" passes, "1.5x" stops at the x and fails.
bool is_number(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

bool is_int(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtol(s.c_str(), &end, 10);
  return end && *end == '\0';
}

// A '#' outside quotes starts a comment.
std::string_view strip_comment(std::string_view line) {
  // An unclosed quote runs to the end of the line, so a '#' after it is kept as text.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == '#' && !quoted) return line.substr(0, i);
  }
  return line;
}

// Counts leave out the command's own name.
struct Shape {
  int min_args, max_args;
  std::size_t rest_from;  // 0: no free text
};

}  // namespace

// The command name counts as a word here, both in the result and in rest_from. A quote matters
// only at the start of a word: a"b c" gives the two words a"b and c".
std::vector<std::string> split_words(std::string_view line, std::size_t rest_from, std::string* rest,
                                     std::vector<bool>* quoted) {
  std::vector<std::string> words;
  std::size_t i = 0;
  auto skip_space = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  skip_space();
  while (i < line.size()) {
    // Tested before each word is read: with rest_from 2, type Name hello world gives type, Name
    // and "hello world". The text goes into the words as well as into rest, so it counts as one
    // argument.
    if (rest && rest_from > 0 && words.size() == rest_from) {
      std::string_view r = trim(line.substr(i));
      // The second quote must be the last character, so "a" "b" stays raw, while a lone "" gives
      // an empty text.
      bool was_quoted = r.size() >= 2 && r.front() == '"' && r.back() == '"' && r.find('"', 1) == r.size() - 1;
      if (was_quoted) r = r.substr(1, r.size() - 2);
      *rest = std::string(r);
      words.push_back(*rest);
      if (quoted) quoted->push_back(was_quoted);
      return words;
    }
    std::string w;
    // One flag is pushed per word, which keeps the two lists in step.
    if (quoted) quoted->push_back(line[i] == '"');
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') w += line[i++];
      if (i < line.size()) ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
    }
    words.push_back(std::move(w));
    skip_space();
  }
  return words;
}

hw::Expected<std::vector<Command>, std::string> parse_script(std::string_view text) {
  // name -> (fewest words after the name, most words, words before the free text)
  const std::map<std::string, Shape, std::less<>> shape = {
      {"wait", {1, 1, 0}},       {"frames", {1, 1, 0}}, {"tap", {2, 2, 0}},      {"click", {1, 1, 0}},
      {"type", {2, 2, 1}},       {"key", {2, 2, 0}},    {"axis", {2, 2, 0}},     {"prefs", {2, 4, 0}},
      {"print", {1, 1, 0}},      {"find", {1, 1, 0}},   {"call", {2, 64, 0}},    {"scene", {0, 1, 0}},
      {"until", {3, 4, 0}},      {"scenes", {0, 0, 0}}, {"log", {0, 0, 0}},      {"elements", {0, 0, 0}},
      {"screenshot", {1, 1, 0}}, {"quit", {0, 0, 0}},   {"teleport", {2, 4, 0}}, {"texts", {0, 0, 0}},
      {"tapon", {1, 1, 0}},      {"sounds", {0, 0, 0}}, {"drag", {5, 5, 0}},
  };
  std::vector<Command> out;
  std::istringstream in{std::string(text)};
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    std::string_view line = trim(strip_comment(raw));
    if (line.empty()) continue;
    auto fail = [&](const std::string& why) {
      return hw::Unexpected("line " + std::to_string(number) + ": " + why + " (" + std::string(line) + ")");
    };
    Command c;
    c.line = number;
    c.source = std::string(line);
    std::vector<std::string> head = split_words(line, 0, nullptr);
    c.name = head[0];
    auto it = shape.find(c.name);
    if (it == shape.end()) return fail("unknown command \"" + c.name + "\"");
    std::size_t rest_from = it->second.rest_from;
    if (c.name == "prefs" && head.size() >= 4 && head[1] == "set" && head[3] == "string") rest_from = 3;
    std::vector<bool> quoted;
    std::vector<std::string> words = split_words(line, rest_from ? rest_from + 1 : 0, &c.rest, &quoted);
    c.args.assign(words.begin() + 1, words.end());
    c.quoted.assign(quoted.begin() + 1, quoted.end());
    int n = static_cast<int>(c.args.size());
    if (n < it->second.min_args || n > it->second.max_args) {
      const Shape& sh = it->second;
      std::string count = sh.min_args == sh.max_args ? std::to_string(sh.min_args)
                          : sh.max_args >= 64        ? std::to_string(sh.min_args) + " or more"
                                              : std::to_string(sh.min_args) + " to " + std::to_string(sh.max_args);
      return fail("\"" + c.name + "\" takes " + count + " argument(s), got " + std::to_string(n));
    }
    if ((c.name == "wait" || c.name == "frames") &&
        (!is_number(c.args[0]) || std::strtod(c.args[0].c_str(), nullptr) < 0))
      return fail("\"" + c.name + "\" needs a number that is not negative");
    if (c.name == "frames" && !is_int(c.args[0])) return fail("\"frames\" needs a whole number");
    if (c.name == "until") {
      if (!is_number(c.args[0]) || std::strtod(c.args[0].c_str(), nullptr) < 0)
        return fail("\"until\" needs a number of seconds that is not negative");
      const std::string& kind = c.args[1];
      if (kind != "scene" && kind != "object" && kind != "text" && kind != "count")
        return fail("\"until\" waits for a scene or an object, a text or a count");
      if ((kind == "scene" || kind == "object") && c.args.size() != 3)
        return fail("\"until ... " + kind + "\" takes one name");
      if ((kind == "text" || kind == "count") && c.args.size() != 4)
        return fail("\"until ... " + kind + "\" takes a name and " + (kind == "text" ? "a text" : "a number"));
      if (kind == "count" && (!is_int(c.args[3]) || std::atoi(c.args[3].c_str()) < 1))
        return fail("\"until ... count\" needs a whole number, 1 or more");
    }
    if (c.name == "tap" && (!is_number(c.args[0]) || !is_number(c.args[1])))
      return fail("\"tap\" needs X and Y numbers");
    if (c.name == "drag" && (!is_number(c.args[0]) || !is_number(c.args[1]) || !is_number(c.args[2]) ||
                             !is_number(c.args[3]) || !is_int(c.args[4]) || std::atoi(c.args[4].c_str()) < 1))
      return fail("\"drag\" needs X1 Y1 X2 Y2 numbers and a whole number of frames, 1 or more");
    if (c.name == "key" && c.args[1] != "down" && c.args[1] != "up" && c.args[1] != "press")
      return fail("\"key\" needs down, up or press");
    if (c.name == "axis" && !is_number(c.args[1])) return fail("\"axis\" needs a number");
    if (c.name == "prefs") {
      if (c.args[0] == "get") {
        if (n != 2) return fail("\"prefs get\" takes one key");
      } else if (c.args[0] == "set") {
        if (n != 4) return fail("\"prefs set\" takes KEY int|float|string VALUE");
        const std::string& kind = c.args[2];
        if (kind == "int" && !is_int(c.args[3])) return fail("\"prefs set\" int value is not a whole number");
        if (kind == "float" && !is_number(c.args[3])) return fail("\"prefs set\" float value is not a number");
        if (kind != "int" && kind != "float" && kind != "string")
          return fail("\"prefs set\" type must be int, float or string");
      } else {
        return fail("\"prefs\" needs get or set");
      }
    }
    out.push_back(std::move(c));
  }
  return out;
}

hw::Expected<std::vector<Command>, std::string> load_script(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return hw::Unexpected("cannot read the script " + path);
  std::ostringstream s;
  s << f.rdbuf();
  auto r = parse_script(s.str());
  if (!r) return hw::Unexpected(path + ": " + r.error());
  return r;
}

}  // namespace hw::engine::automation
