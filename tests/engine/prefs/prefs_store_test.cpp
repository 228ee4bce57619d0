#include "engine/prefs/prefs_store.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/log_categories.hpp"

namespace hw::engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, so results can be compared exactly. A file that cannot
// be opened reads as an empty string.
std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Truncates first, so a shorter test case leaves no tail of the previous one behind.
void write_bytes(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "hw-prefs-XXXXXX").string();
    // mkdtemp replaces the X characters in place and creates the folder, so templ holds the real
    // name only after this call.
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    path_ = (dir_ / "prefs.bin").string();
    log_.set_capture(true);
    log_.set_sink([](const LogLine&) {});  // captured lines are asserted, not printed
  }
  // Also clears away lock files, temp files and corrupt copies that a test left in the folder.
  void TearDown() override { fs::remove_all(dir_); }

  // On failure it records the error and returns a store without a file, so the calling test can
  // run on instead of reading an empty result.
  PrefsStore open_ok(const std::string& path) {
    auto s = PrefsStore::open(path, log_);
    EXPECT_TRUE(s.has_value()) << (s ? "" : s.error());
    return s ? std::move(*s) : PrefsStore();
  }
  PrefsStore open_ok() { return open_ok(path_); }

  // A valid file with a few entries, for the corruption cases to damage.
  std::string good_file_bytes() {
    {
      // The inner scope destroys the store and frees its lock before the bytes are read and the
      // caller opens the path again.
      PrefsStore s = open_ok();
      s.set_int("QualityS", 2);
      s.set_float("Sens", 1.5f);
      s.set_string("username", "Player 1234");
      EXPECT_TRUE(s.persist().has_value());
    }
    return read_bytes(path_);
  }

  fs::path dir_;
  std::string path_;
  Logger log_;
};

// ---- values in memory -------------------------------------------------------------------

TEST(PrefsStore, AbsentKeysReadAsTheDefault) {
  PrefsStore s;
  EXPECT_EQ(s.get_int("QualityS"), 0);
  EXPECT_EQ(s.get_float("Sens"), 0.0f);
  EXPECT_EQ(s.get_string("Language"), "");
  EXPECT_EQ(s.get_int("QualityS", 7), 7);
  EXPECT_EQ(s.get_float("Sens", 2.5f), 2.5f);
  EXPECT_EQ(s.get_string("Language", "Ru"), "Ru");
  // Asked after the reads on purpose: a read that falls back to a default must not create the key.
  EXPECT_FALSE(s.has_key("QualityS"));
  EXPECT_FALSE(s.raw("QualityS").has_value());
}

TEST(PrefsStore, ReadOfAnotherTypeReturnsTheDefault) {
  PrefsStore s;
  s.set_int("i", 5);
  s.set_float("f", 0.25f);
  s.set_string("s", "12");
  struct Case {
    const char* key;
    std::int32_t want_int;
    float want_float;
    std::string want_string;
  };
  const Case cases[] = {
      {"i", 5, -1.0f, "none"}, {"f", -1, 0.25f, "none"}, {"s", -1, -1.0f, "12"},  // no parsing of "12" as a number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(s.get_int(c.key, -1), c.want_int);
    EXPECT_EQ(s.get_float(c.key, -1.0f), c.want_float);
    EXPECT_EQ(s.get_string(c.key, "none"), c.want_string);
    EXPECT_TRUE(s.has_key(c.key));
  }
}

TEST(PrefsStore, WriteReplacesValueAndType) {
  PrefsStore s;
  s.set_int("k", 1);
  s.set_int("k", 2);
  EXPECT_EQ(s.get_int("k"), 2);
  // A key holds one value of one type, so this drops the int: the int read falls back to -1 and
  // the size stays 1.
  s.set_string("k", "now a string");
  EXPECT_EQ(s.get_int("k", -1), -1);
  EXPECT_EQ(s.get_string("k"), "now a string");
  EXPECT_EQ(s.size(), 1u);
}

TEST(PrefsStore, KeysAreCaseSensitive) {
  PrefsStore s;
  s.set_int("EnbOn", 1);
  EXPECT_TRUE(s.has_key("EnbOn"));
  EXPECT_FALSE(s.has_key("enbon"));
  EXPECT_FALSE(s.has_key("ENBON"));
  s.set_int("enbon", 2);
  EXPECT_EQ(s.get_int("EnbOn"), 1);
  EXPECT_EQ(s.get_int("enbon"), 2);
  // A third spelling matches neither entry, so both remain.
  s.delete_key("ENBON");
  EXPECT_EQ(s.size(), 2u);
}

TEST(PrefsStore, DeletesAndDirtyFlag) {
  PrefsStore s;
  EXPECT_FALSE(s.dirty());
  s.delete_key("absent");
  s.delete_all();
  EXPECT_FALSE(s.dirty()) << "deleting nothing changes nothing";

  s.set_int("a", 1);
  s.set_int("b", 2);
  EXPECT_TRUE(s.dirty());
  ASSERT_TRUE(s.persist().has_value());  // memory-only store: succeeds, clears dirty
  EXPECT_FALSE(s.dirty());

  s.delete_key("a");
  // Removing a key that exists is a change to save, unlike the delete of an absent key above.
  EXPECT_TRUE(s.dirty());
  EXPECT_FALSE(s.has_key("a"));
  EXPECT_EQ(s.get_int("a", 9), 9);
  EXPECT_TRUE(s.has_key("b"));

  s.delete_all();
  EXPECT_EQ(s.size(), 0u);
  EXPECT_FALSE(s.has_key("b"));
}

TEST(PrefsStore, RewritingTheSameValueLeavesTheStoreClean) {
  auto saved = [] {
    PrefsStore s;
    s.set_int("coinsFinal", 40);
    s.set_float("Sens", 0.0f);
    s.set_string("username", "Player 0042");
    EXPECT_TRUE(s.persist().has_value());
    return s;
  };
  struct Case {
    const char* name;
    void (*write)(PrefsStore&);
    bool dirty;
  };
  const Case cases[] = {
      {"same values",
       [](PrefsStore& p) {
         p.set_int("coinsFinal", 40);
         p.set_float("Sens", 0.0f);
         p.set_string("username", "Player 0042");
       },
       false},
      {"new int", [](PrefsStore& p) { p.set_int("coinsFinal", 41); }, true},
      {"same number, other type", [](PrefsStore& p) { p.set_float("coinsFinal", 40.0f); }, true},
      {"negative zero", [](PrefsStore& p) { p.set_float("Sens", -0.0f); }, true},
      {"new string", [](PrefsStore& p) { p.set_string("username", "Player 0043"); }, true},
      {"new key", [](PrefsStore& p) { p.set_int("EnbOn", 1); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrefsStore s = saved();
    ASSERT_FALSE(s.dirty());
    c.write(s);
    EXPECT_EQ(s.dirty(), c.dirty);
  }
}

// ---- the file ---------------------------------------------------------------------------

float float_from_bits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

TEST_F(PrefsFile, RoundTripKeepsEveryValueExactly) {
  // The length is given because the text starts with a NUL, at which a plain C string would end.
  // The same holds for the key with a NUL further down.
  const std::string binary("\0\x01\xff\xfe\n\r\"\\ end", 12);
  // Values that a trip through text or a comparison by value could change unnoticed: a signed
  // zero, the smallest denormal, an infinity and a NaN with payload bits.
  const std::vector<std::pair<std::string, float>> floats = {
      {"pi", 3.14159265f},
      {"neg_zero", -0.0f},
      {"denormal", float_from_bits(0x00000001u)},
      {"max", std::numeric_limits<float>::max()},
      {"inf", -std::numeric_limits<float>::infinity()},
      {"nan_payload", float_from_bits(0x7fc12345u)},
  };
  {
    PrefsStore s = open_ok();
    s.set_int("min", std::numeric_limits<std::int32_t>::min());
    s.set_int("max_int", std::numeric_limits<std::int32_t>::max());
    for (const auto& [k, v] : floats) s.set_float(k, v);
    s.set_string("username", "Игрок ☠ 🚗");
    s.set_string("binary", binary);
    s.set_string(std::string("key\0with nul", 12), "v");
    s.set_string("", "empty key");
    s.set_string("empty value", "");
    s.set_string("big", std::string(100000, 'x'));
    ASSERT_TRUE(s.persist().has_value());
    EXPECT_FALSE(s.dirty());
  }
  PrefsStore s = open_ok();
  EXPECT_TRUE(log_.captured().empty());
  // 2 ints, 6 floats and 6 strings make 14 entries.
  EXPECT_EQ(s.size(), 2 + floats.size() + 6);
  EXPECT_EQ(s.get_int("min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(s.get_int("max_int"), std::numeric_limits<std::int32_t>::max());
  for (const auto& [k, v] : floats) {
    SCOPED_TRACE(k);
    auto raw = s.raw(k);
    ASSERT_TRUE(raw.has_value());
    ASSERT_TRUE(std::holds_alternative<float>(*raw));
    // Compared as bits, because a NaN never equals itself and a lost minus sign on zero would pass
    // an ordinary comparison.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(*raw)), std::bit_cast<std::uint32_t>(v));
  }
  EXPECT_EQ(s.get_string("username"), "Игрок ☠ 🚗");
  EXPECT_EQ(s.get_string("binary"), binary);
  EXPECT_EQ(s.get_string(std::string("key\0with nul", 12)), "v");
  EXPECT_FALSE(s.has_key("key")) << "a NUL inside a key is part of the key";
  EXPECT_EQ(s.get_string(""), "empty key");
  EXPECT_TRUE(s.has_key("empty value"));
  EXPECT_EQ(s.get_string("big").size(), 100000u);
  EXPECT_FALSE(s.dirty());
}

// A bit at a time, as the format defines it (zlib's CRC-32): the reference for the stored
// checksum, which files written by earlier builds carry too.
std::uint32_t crc32_bitwise(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

std::uint32_t u32_at(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// Payloads of every length over a few hundred bytes (so every tail after the 64-byte steps
// and 16-byte steps occurs) and a large one of random bytes.
TEST_F(PrefsFile, TheStoredChecksumIsTheStandardCrc32ForEveryPayloadLength) {
  ASSERT_EQ(crc32_bitwise("123456789"), 0xCBF43926u);
  std::mt19937 rng(7);
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n < 300; ++n) lengths.push_back(n);
  lengths.push_back(70001);
  for (std::size_t n : lengths) {
    SCOPED_TRACE(n);
    std::string text(n, '\0');
    for (char& c : text) c = static_cast<char>(rng());
    {
      PrefsStore s = open_ok();
      s.delete_all();
      s.set_string("k", text);
      ASSERT_TRUE(s.persist().has_value());
    }
    std::string file = read_bytes(path_);
    ASSERT_GE(file.size(), 32u);
    EXPECT_EQ(u32_at(file, 24), crc32_bitwise(std::string_view(file).substr(32)));
    EXPECT_EQ(open_ok().get_string("k"), text);
  }
}

TEST_F(PrefsFile, PersistReplacesTheWholeFile) {
  {
    PrefsStore s = open_ok();
    s.set_int("kept", 1);
    s.set_int("gone", 2);
    ASSERT_TRUE(s.persist().has_value());
    // Deleted after the first persist, so the key is already on disk and the second persist has to
    // leave it out.
    s.delete_key("gone");
    s.set_int("kept", 3);
    ASSERT_TRUE(s.persist().has_value());
  }
  PrefsStore s = open_ok();
  EXPECT_EQ(s.size(), 1u);
  EXPECT_EQ(s.get_int("kept"), 3);
  // The temp file used for writing is gone once persist has succeeded.
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

TEST_F(PrefsFile, UnpersistedWritesDoNotReachTheFile) {
  {
    PrefsStore s = open_ok();
    s.set_int("a", 1);
    ASSERT_TRUE(s.persist().has_value());
    s.set_int("a", 2);
  }
  // The value 2 was set but not persisted, and destroying the store does not save it.
  EXPECT_EQ(open_ok().get_int("a"), 1);
}

TEST_F(PrefsFile, CreatesMissingFolders) {
  // Neither folder exists yet, so the store has to create both levels.
  std::string nested = (dir_ / "a" / "b" / "prefs.bin").string();
  {
    PrefsStore s = open_ok(nested);
    EXPECT_EQ(s.file_path(), nested);
    s.set_int("x", 4);
    ASSERT_TRUE(s.persist().has_value());
  }
  EXPECT_EQ(open_ok(nested).get_int("x"), 4);
}

TEST_F(PrefsFile, FolderThatIsAFileIsAnError) {
  write_bytes(dir_ / "plain", "x");
  // Unlike a corrupt file, which gives an empty store, a folder that cannot be made is returned as
  // an error.
  auto s = PrefsStore::open((dir_ / "plain" / "prefs.bin").string(), log_);
  ASSERT_FALSE(s.has_value());
  EXPECT_NE(s.error().find("cannot create folder"), std::string::npos) << s.error();
}

TEST_F(PrefsFile, CorruptFileIsKeptAsideLoggedAndTheStoreStartsEmpty) {
  const std::string good = good_file_bytes();
  auto flip = [](std::string b, std::size_t at) {
    b[at] = static_cast<char>(b[at] ^ 0x40);
    return b;
  };
  auto with_version = [](std::string b, char v) {
    b[8] = v;
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::string why;
  };
  const Case cases[] = {
      {"empty", "", "file is 0 bytes, shorter than its header"},
      {"text", "QualityS=2\nSens=1.5\n", "file is 20 bytes, shorter than its header"},
      {"bad magic", flip(good, 0), "not a preference file (bad magic)"},
      {"newer version", with_version(good, 9), "format version 9, this build reads version 1"},
      {"flipped payload byte", flip(good, good.size() - 3), "checksum mismatch"},
      {"truncated", good.substr(0, good.size() / 2 + 4),
       "header says " + std::to_string(good.size() - 32) + " payload bytes, file has " +
           std::to_string(good.size() / 2 + 4 - 32) + " (truncated or padded)"},
      {"padded", good + "xx",
       "header says " + std::to_string(good.size() - 32) + " payload bytes, file has " +
           std::to_string(good.size() - 30) + " (truncated or padded)"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    write_bytes(path_, c.bytes);
    log_.clear_captured();
    PrefsStore s = open_ok();
    EXPECT_EQ(s.size(), 0u);
    const std::string aside = path_ + ".corrupt-" + std::to_string(n);
    ASSERT_EQ(log_.captured().size(), 1u);
    EXPECT_EQ(log_.captured()[0].level, LogLevel::Warning);
    EXPECT_EQ(log_.captured()[0].text, "preference file " + path_ + " is corrupt (" + c.why + "); moved it to " +
                                           aside + " and started with empty preferences");
    EXPECT_EQ(read_bytes(aside), c.bytes) << "the bad file is kept byte for byte";
    EXPECT_FALSE(fs::exists(path_));

    // The fresh store works and writes a good file again.
    s.set_int("after", n);
    ASSERT_TRUE(s.persist().has_value());
  }
  log_.clear_captured();
  EXPECT_EQ(open_ok().get_int("after"), n);
  EXPECT_TRUE(log_.captured().empty());
}

TEST_F(PrefsFile, UnreadableFileIsMovedAsideToo) {
  fs::create_directory(path_);  // a folder where the file should be cannot be read as one
  PrefsStore s = open_ok();
  EXPECT_EQ(s.size(), 0u);
  ASSERT_EQ(log_.captured().size(), 1u);
  EXPECT_EQ(log_.captured()[0].text, "preference file " + path_ + " cannot be read (Is a directory); moved it to " +
                                         path_ + ".corrupt-1 and started with empty preferences");
  EXPECT_TRUE(fs::is_directory(path_ + ".corrupt-1"));
  s.set_int("x", 1);
  EXPECT_TRUE(s.persist().has_value());
}

TEST_F(PrefsFile, LeftoverTempFileFromACrashIsIgnored) {
  // Called for the valid file it leaves on disk; the returned bytes are not needed.
  good_file_bytes();
  write_bytes(path_ + ".tmp", "half a write");
  PrefsStore s = open_ok();
  // A leftover temp file is not treated as corruption: nothing is logged, the real file is loaded
  // and opening removes the leftover.
  EXPECT_TRUE(log_.captured().empty());
  EXPECT_EQ(s.get_int("QualityS"), 2);
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

TEST_F(PrefsFile, FailedPersistKeepsDataDirtyAndRetries) {
  PrefsStore s = open_ok();
  s.set_int("a", 1);
  fs::create_directory(path_ + ".tmp");  // the temp file cannot be created now
  auto r = s.persist();
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("cannot create " + path_ + ".tmp"), std::string::npos) << r.error();
  // A failed persist must leave the flag set and the values in memory, so that the same call can
  // succeed once the obstacle is gone.
  EXPECT_TRUE(s.dirty());
  EXPECT_EQ(s.get_int("a"), 1);

  fs::remove(path_ + ".tmp");
  ASSERT_TRUE(s.persist().has_value());
  EXPECT_FALSE(s.dirty());
}

// ---- one owner per file -----------------------------------------------------------------

TEST_F(PrefsFile, SecondOpenInTheSameProcessIsRefused) {
  PrefsStore first = open_ok();
  auto second = PrefsStore::open(path_, log_);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), "preference store " + path_ + " is already open (by this or another process); lock file " +
                                path_ + ".lock is held");

  // Moving the store moves the ownership; destroying it frees the file.
  PrefsStore moved = std::move(first);
  EXPECT_FALSE(PrefsStore::open(path_, log_).has_value());
  moved = PrefsStore();
  EXPECT_TRUE(PrefsStore::open(path_, log_).has_value());
}

TEST_F(PrefsFile, SecondOpenFromAnotherProcessIsRefusedUntilItDies) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Logger child_log;
    auto s = PrefsStore::open(path_, child_log);
    char ok = s ? 1 : 0;
    (void)!::write(ready[1], &ok, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(ok, 1);

  auto second = PrefsStore::open(path_, log_);
  EXPECT_FALSE(second.has_value());

  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_TRUE(PrefsStore::open(path_, log_).has_value()) << "a dead owner's lock is released";
}

// ---- crash safety -----------------------------------------------------------------------

constexpr int kWriterKeys = 2000;

// A quarter megabyte that changes size every round: a write this long takes long enough for
// a kill to land inside it, which is where writing the file in place would tear it.
std::string writer_note(std::int32_t round) {
  return std::string(static_cast<std::size_t>(256'000 + round % 97 * 1000), 'n') + std::to_string(round);
}

// Rewrites every key with the round number, persisting each round, until killed. Starts
// from the round after the one it finds, so rounds only go up across kills. Sends one
// byte after each persist (dropped when the pipe is full) so the parent can time a cycle.
[[noreturn]] void run_writer(const std::string& path, int ready_fd) {
  Logger log;
  auto opened = PrefsStore::open(path, log);
  // _exit skips the destructors and exit handlers inherited from the test process. The codes 3 and
  // 4 appear in the status that the parent prints.
  if (!opened) ::_exit(3);
  PrefsStore& s = *opened;
  // Reads 0 when there is no file yet, so the first round written is 1.
  std::int32_t round = s.get_int("round");
  for (;;) {
    ++round;
    // All values of one persist carry the same round, so a file mixing two rounds gives itself
    // away.
    for (int i = 0; i < kWriterKeys; ++i) s.set_int("k" + std::to_string(i), round);
    s.set_string("note", writer_note(round));
    s.set_int("round", round);
    if (!s.persist()) ::_exit(4);
    char b = 1;
    (void)!::write(ready_fd, &b, 1);
  }
}

TEST_F(PrefsFile, WriterKilledMidPersistNeverLeavesAFileThatFailsToLoad) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> phase(0.0, 1.0);
  using Clock = std::chrono::steady_clock;

  std::int32_t last_round = 0;
  for (int kill_no = 0; kill_no < 20; ++kill_no) {
    SCOPED_TRACE("kill " + std::to_string(kill_no));
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(ready[1], F_SETFL, O_NONBLOCK), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      run_writer(path_, ready[1]);
    }
    ::close(ready[1]);
    // Time one persist cycle, then kill at a random point of the next one, so over the
    // kills every phase of a cycle (setting keys, encoding, writing, syncing, renaming)
    // gets hit.
    char b[2];
    bool alive = ::read(ready[0], b, 1) == 1;
    const auto cycle_start = Clock::now();
    alive = alive && ::read(ready[0], b, 1) == 1;
    const auto cycle = Clock::now() - cycle_start;
    std::this_thread::sleep_for(std::chrono::duration_cast<Clock::duration>(cycle * phase(rng)));
    ::kill(pid, SIGKILL);
    ::close(ready[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(alive) << "writer exited early, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status));

    log_.clear_captured();
    PrefsStore s = open_ok();
    ASSERT_TRUE(log_.captured().empty()) << log_.captured()[0].text;
    const std::int32_t round = s.get_int("round");
    EXPECT_GE(round, last_round + 2);
    ASSERT_EQ(s.size(), static_cast<std::size_t>(kWriterKeys + 2));
    int mismatched = 0;
    for (int i = 0; i < kWriterKeys; ++i)
      if (s.get_int("k" + std::to_string(i), -1) != round) ++mismatched;
    EXPECT_EQ(mismatched, 0) << "keys from more than one round in round " << round;
    EXPECT_TRUE(s.get_string("note") == writer_note(round)) << "note is not from round " << round;
    last_round = round;
  }  // the store closes here, so the next writer can open the file
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".corrupt"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace hw::engine
