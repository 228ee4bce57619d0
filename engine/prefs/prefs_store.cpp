// Design note: file format and durability.
//
// The file is one self-describing blob, read and written whole:
//
//   header (32 bytes, little-endian)
//     magic    8 bytes  "HWPREFS\0"
//     version  u32      kFormatVersion
//     count    u32      number of entries
//     length   u64      payload bytes after the header
//     checksum u32      CRC-32 of the payload
//     reserved u32      0
//   payload: count entries, sorted by key
//     type     u8       1 int, 2 float, 3 string
//     key      u32 length + bytes
//     value    int: 4 bytes; float: its 4 bit-pattern bytes; string: u32 length + bytes
//
// Everything is length-prefixed, so keys and values may hold any bytes, and floats keep
// their exact bits (NaN payloads and negative zero included). A text format was weighed
// and dropped: escaping and float printing cost more than the whole binary encode.
//
// persist() encodes into one buffer and issues one write to "<file>.tmp", fdatasyncs it,
// renames it over the file and fsyncs the folder. Rename within a folder is atomic, so
// whoever reads the file (the next start, after a crash at any instant) sees the old
// bytes or the new ones. The checksum catches what rename cannot: disk damage, a file
// truncated by a copy, or an edit by hand.
//
// Exclusive ownership is a non-blocking flock() on "<file>.lock". flock belongs to the
// open file description, so a second open in the same process conflicts just like one
// from another process, and the kernel drops the lock when a holder dies. The lock file
// is never deleted: unlinking it would let two holders lock two different inodes.
#include "engine/prefs/prefs_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/assert.hpp"
#include "engine/core/log_categories.hpp"

namespace hw::engine {

namespace {

constexpr char kMagic[8] = {'H', 'W', 'P', 'R', 'E', 'F', 'S', '\0'};
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::size_t kHeaderSize = 32;

enum class Tag : std::uint8_t { Int = 1, Float = 2, String = 3 };

// CRC-32 (the zlib polynomial), slicing by 8: eight bytes per step through eight tables,
// several times faster than a byte at a time, which matters once a store holds thousands
// of keys and is persisted every frame it changes.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables make_crc_tables() {
  CrcTables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (std::size_t i = 0; i < 256; ++i)
    for (std::size_t s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFFu];
  return t;
}
constexpr CrcTables kCrc = make_crc_tables();

#if defined(__x86_64__)
// The same CRC by carry-less multiplication, 64 bytes a step: four 128-bit lanes are folded
// forward by x^512 (and x^128 when they are merged), and the last 128 bits are reduced to
// 32 by a Barrett step (Gopal et al., "Fast CRC computation for generic polynomials using
// PCLMULQDQ", with the bit-reflected constants of the zlib polynomial). Takes and returns
// the running register (not inverted); `n` is at least 64 and a multiple of 16. About ten
// times the tables' speed, and the checksum is most of a persist's own work.
#define HW_CLMUL __attribute__((target("pclmul,sse4.1")))
HW_CLMUL inline __m128i load16(const unsigned char* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); }
// x times the two constants of k, one per half: x's 128 bits moved forward by k's distance.
HW_CLMUL inline __m128i fold(__m128i x, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}

HW_CLMUL std::uint32_t crc32_fold(const unsigned char* p, std::size_t n, std::uint32_t reg) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

  __m128i x1 = _mm_xor_si128(load16(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x2 = load16(p + 16), x3 = load16(p + 32), x4 = load16(p + 48);
  p += 64;
  n -= 64;
  for (; n >= 64; p += 64, n -= 64) {
    x1 = _mm_xor_si128(fold(x1, k1k2), load16(p));
    x2 = _mm_xor_si128(fold(x2, k1k2), load16(p + 16));
    x3 = _mm_xor_si128(fold(x3, k1k2), load16(p + 32));
    x4 = _mm_xor_si128(fold(x4, k1k2), load16(p + 48));
  }
  x1 = _mm_xor_si128(fold(x1, k3k4), x2);
  x1 = _mm_xor_si128(fold(x1, k3k4), x3);
  x1 = _mm_xor_si128(fold(x1, k3k4), x4);
  for (; n >= 16; p += 16, n -= 16) x1 = _mm_xor_si128(fold(x1, k3k4), load16(p));

  // 128 bits to 64, then 64 to 32.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), _mm_srli_si128(x1, 4));
  // Barrett reduction.
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}
#undef HW_CLMUL
#endif

std::uint32_t crc32(const char* data, std::size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  std::uint32_t c = 0xFFFFFFFFu;
#if defined(__x86_64__)
  if (n >= 64 && __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1")) {
    std::size_t whole = n & ~std::size_t{15};
    c = crc32_fold(p, whole, c);
    p += whole;
    n -= whole;
  }
#endif
  for (; n >= 8; n -= 8, p += 8) {
    std::uint32_t lo = c ^ (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
    std::uint32_t hi = p[4] | p[5] << 8 | p[6] << 16 | static_cast<std::uint32_t>(p[7]) << 24;
    c = kCrc[7][lo & 0xFFu] ^ kCrc[6][(lo >> 8) & 0xFFu] ^ kCrc[5][(lo >> 16) & 0xFFu] ^ kCrc[4][lo >> 24] ^
        kCrc[3][hi & 0xFFu] ^ kCrc[2][(hi >> 8) & 0xFFu] ^ kCrc[1][(hi >> 16) & 0xFFu] ^ kCrc[0][hi >> 24];
  }
  for (; n > 0; --n, ++p) c = kCrc[0][(c ^ *p) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string errno_text(int err) { return std::error_code(err, std::generic_category()).message(); }

// ---- encoding -------------------------------------------------------------------------

// Appends little-endian fields to the buffer.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void u32(std::uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out_.append(b, 4);
  }
  void bytes(std::string_view s) {
    u32(static_cast<std::uint32_t>(s.size()));
    out_.append(s.data(), s.size());
  }

 private:
  std::string& out_;
};

void put_u32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}

// Returns false, leaving out untouched, when a key or string is too long for its 32-bit
// length: writing it would make a file that the next start rejects as corrupt. One walk
// over the entries (the map's nodes are most of the encoding's cost); `size_hint` is what
// the last encoding took, so the buffer seldom grows mid-way.
bool encode(const std::map<std::string, PrefsStore::Value, std::less<>>& values, std::string& result,
            std::size_t size_hint) {
  constexpr std::size_t kMaxField = 0xFFFFFFFFu;
  if (values.size() > kMaxField) return false;
  std::string out;
  out.reserve(std::max(size_hint, kHeaderSize + values.size() * 16));
  out.resize(kHeaderSize);
  Writer w(out);
  for (const auto& [key, value] : values) {
    if (key.size() > kMaxField) return false;
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      w.u8(static_cast<std::uint8_t>(Tag::Int));
      w.bytes(key);
      w.u32(static_cast<std::uint32_t>(*i));
    } else if (const auto* f = std::get_if<float>(&value)) {
      w.u8(static_cast<std::uint8_t>(Tag::Float));
      w.bytes(key);
      w.u32(std::bit_cast<std::uint32_t>(*f));
    } else {
      const auto& text = std::get<std::string>(value);
      if (text.size() > kMaxField) return false;
      w.u8(static_cast<std::uint8_t>(Tag::String));
      w.bytes(key);
      w.bytes(text);
    }
  }
  const std::size_t payload_size = out.size() - kHeaderSize;
  char* h = out.data();
  std::memcpy(h, kMagic, sizeof kMagic);
  put_u32(h + 8, kFormatVersion);
  put_u32(h + 12, static_cast<std::uint32_t>(values.size()));
  put_u32(h + 16, static_cast<std::uint32_t>(payload_size));
  put_u32(h + 20, static_cast<std::uint32_t>(static_cast<std::uint64_t>(payload_size) >> 32));
  put_u32(h + 24, crc32(out.data() + kHeaderSize, payload_size));
  put_u32(h + 28, 0);
  result = std::move(out);
  return true;
}

// ---- decoding -------------------------------------------------------------------------

// Reads little-endian fields from a byte range; every read is bounds-checked and a short
// read leaves ok() false instead of touching memory past the end.
class Reader {
 public:
  Reader(const char* data, std::size_t size) : p_(data), end_(data + size) {}
  bool ok() const { return ok_; }
  std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

  std::uint8_t u8() {
    if (!need(1)) return 0;
    return static_cast<std::uint8_t>(*p_++);
  }
  std::uint32_t u32() {
    if (!need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p_[i]);
    p_ += 4;
    return v;
  }
  std::uint64_t u64() {
    std::uint64_t lo = u32();
    std::uint64_t hi = u32();
    return lo | (hi << 32);
  }
  std::string_view bytes() {
    std::uint32_t n = u32();
    if (!need(n)) return {};
    std::string_view s(p_, n);
    p_ += n;
    return s;
  }

 private:
  bool need(std::size_t n) {
    if (!ok_ || left() < n) ok_ = false;
    return ok_;
  }
  const char* p_;
  const char* end_;
  bool ok_ = true;
};

// Returns an empty text on success, else what is wrong with the bytes.
std::string decode(std::string_view file, std::map<std::string, PrefsStore::Value, std::less<>>& out) {
  if (file.size() < kHeaderSize) return "file is " + std::to_string(file.size()) + " bytes, shorter than its header";
  if (std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) return "not a preference file (bad magic)";
  Reader header(file.data() + sizeof kMagic, kHeaderSize - sizeof kMagic);
  std::uint32_t version = header.u32();
  std::uint32_t count = header.u32();
  std::uint64_t length = header.u64();
  std::uint32_t checksum = header.u32();
  if (version != kFormatVersion)
    return "format version " + std::to_string(version) + ", this build reads version " + std::to_string(kFormatVersion);
  std::size_t payload_size = file.size() - kHeaderSize;
  if (length != payload_size)
    return "header says " + std::to_string(length) + " payload bytes, file has " + std::to_string(payload_size) +
           " (truncated or padded)";
  const char* payload = file.data() + kHeaderSize;
  if (crc32(payload, payload_size) != checksum) return "checksum mismatch";

  Reader r(payload, payload_size);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto tag = static_cast<Tag>(r.u8());
    std::string key(r.bytes());
    PrefsStore::Value value;
    switch (tag) {
      case Tag::Int: value = static_cast<std::int32_t>(r.u32()); break;
      case Tag::Float: value = std::bit_cast<float>(r.u32()); break;
      case Tag::String: value = std::string(r.bytes()); break;
      default:
        if (r.ok()) return "entry " + std::to_string(i) + " has unknown type " + std::to_string(static_cast<int>(tag));
    }
    if (!r.ok()) return "entry " + std::to_string(i) + " runs past the end of the file";
    if (!out.emplace(std::move(key), std::move(value)).second) return "entry " + std::to_string(i) + " repeats a key";
  }
  if (r.left() != 0) return std::to_string(r.left()) + " bytes after the last entry";
  return {};
}

// ---- file helpers ---------------------------------------------------------------------

struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads the whole file. Returns 0 and fills out, or an errno value (ENOENT when absent).
int read_whole(const std::string& path, std::string& out) {
  Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd < 0) return errno;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EISDIR;
  out.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  for (;;) {
    if (got == out.size()) out.resize(out.size() + 4096);  // file grew since fstat
    ssize_t n = ::read(f.fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return 0;
}

bool write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

std::string folder_of(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// Moves a bad file to the first free "<file>.corrupt-<n>" and returns that name, or an
// empty text when it could not be moved.
std::string move_aside(const std::string& path, std::string& why_not) {
  for (int n = 1; n < 10000; ++n) {
    std::string aside = path + ".corrupt-" + std::to_string(n);
    struct stat st {};
    if (::lstat(aside.c_str(), &st) == 0) continue;
    if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
    why_not = errno_text(errno);
    return {};
  }
  why_not = "no free name";
  return {};
}

}  // namespace

struct PrefsStore::Lock {
  int fd = -1;
  explicit Lock(int f) : fd(f) {}
  ~Lock() {
    if (fd >= 0) ::close(fd);  // closing the last descriptor releases the flock
  }
};

PrefsStore::PrefsStore() = default;
PrefsStore::~PrefsStore() = default;
PrefsStore::PrefsStore(PrefsStore&&) noexcept = default;
PrefsStore& PrefsStore::operator=(PrefsStore&&) noexcept = default;

hw::Expected<PrefsStore, std::string> PrefsStore::open(const std::string& file_path, Logger& log) {
  if (file_path.empty()) return hw::Unexpected(std::string("preference store: empty file path"));

  std::string folder = folder_of(file_path);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    return hw::Unexpected("preference store " + file_path + ": cannot create folder " + folder + ": " + ec.message());

  std::string lock_path = file_path + ".lock";
  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd < 0)
    return hw::Unexpected("preference store " + file_path + ": cannot open lock file " + lock_path + ": " +
                          errno_text(errno));
  auto lock = std::make_unique<Lock>(lock_fd);
  if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    if (err == EWOULDBLOCK)
      return hw::Unexpected("preference store " + file_path +
                            " is already open (by this or another process); lock file " + lock_path + " is held");
    return hw::Unexpected("preference store " + file_path + ": cannot lock " + lock_path + ": " + errno_text(err));
  }

  PrefsStore store;
  store.path_ = file_path;
  store.lock_ = std::move(lock);

  // A temp file is only left by a persist that died before its rename; the real file is
  // still whole, so the leftover is dropped.
  ::unlink((file_path + ".tmp").c_str());

  std::string bytes;
  int err = read_whole(file_path, bytes);
  if (err == ENOENT) return store;

  std::string problem;
  if (err != 0) {
    problem = "cannot be read (" + errno_text(err) + ")";
  } else {
    std::string what = decode(bytes, store.values_);
    if (!what.empty()) problem = "is corrupt (" + what + ")";
  }
  if (problem.empty()) return store;

  store.values_.clear();
  std::string why_not;
  std::string aside = move_aside(file_path, why_not);
  if (!aside.empty()) {
    log.warning(logcat::prefs, "preference file " + file_path + " " + problem + "; moved it to " + aside +
                                   " and started with empty preferences");
  } else {
    log.error(logcat::prefs, "preference file " + file_path + " " + problem + " and could not be moved aside (" +
                                 why_not + "); started with empty preferences");
  }
  return store;
}

std::int32_t PrefsStore::get_int(std::string_view key, std::int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : fallback;
}

float PrefsStore::get_float(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string PrefsStore::get_string(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(fallback);
}

namespace {
bool same_value(const PrefsStore::Value& a, const PrefsStore::Value& b) {
  if (a.index() != b.index()) return false;
  if (const auto* f = std::get_if<float>(&a))  // by bits: -0 differs from 0, a NaN equals itself
    return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return a == b;
}

// Returns whether the store changed. Components write some keys every frame (the coin
// balance, for one); an unchanged value must not make the store dirty, or every frame
// would cost a file sync.
template <class Map>
bool assign(Map& values, std::string_view key, PrefsStore::Value&& value) {
  auto it = values.find(key);
  if (it == values.end()) {
    values.emplace(std::string(key), std::move(value));
    return true;
  }
  if (same_value(it->second, value)) return false;
  it->second = std::move(value);
  return true;
}
}  // namespace

void PrefsStore::set_int(std::string_view key, std::int32_t value) {
  if (assign(values_, key, Value(value))) dirty_ = true;
}

void PrefsStore::set_float(std::string_view key, float value) {
  if (assign(values_, key, Value(value))) dirty_ = true;
}

void PrefsStore::set_string(std::string_view key, std::string_view value) {
  if (assign(values_, key, Value(std::string(value)))) dirty_ = true;
}

bool PrefsStore::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefsStore::delete_key(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void PrefsStore::delete_all() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

std::optional<PrefsStore::Value> PrefsStore::raw(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

hw::Expected<void, std::string> PrefsStore::persist() {
  if (path_.empty()) {
    dirty_ = false;
    return {};
  }
  std::string bytes;
  if (!encode(values_, bytes, encoded_bytes_))
    return hw::Unexpected("preference store " + path_ + ": a key or text is longer than 4 GiB");
  encoded_bytes_ = bytes.size();
  std::string tmp = path_ + ".tmp";
  auto fail = [&](const std::string& step, int err) -> hw::Expected<void, std::string> {
    ::unlink(tmp.c_str());
    return hw::Unexpected("preference store " + path_ + ": " + step + ": " + errno_text(err));
  };

  {
    Fd f(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (f.fd < 0) return fail("cannot create " + tmp, errno);
    if (!write_all(f.fd, bytes.data(), bytes.size())) return fail("cannot write " + tmp, errno);
    // Data must be on disk before the rename is, or a crash could leave the new name
    // pointing at an empty file. fdatasync: the data and what is needed to read it back
    // (its size, its blocks), not the times a full fsync would write as well.
    if (::fdatasync(f.fd) != 0) return fail("cannot sync " + tmp, errno);
    int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) return fail("cannot close " + tmp, errno);
  }
  if (::rename(tmp.c_str(), path_.c_str()) != 0) return fail("cannot rename " + tmp + " over the store file", errno);

  // Syncing the folder makes the rename itself durable; until then a power cut may bring
  // back the old file, which is still whole.
  std::string folder = folder_of(path_);
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd < 0)
    return hw::Unexpected("preference store " + path_ + ": cannot open folder " + folder +
                          " to sync it: " + errno_text(errno));
  if (::fsync(dir.fd) != 0 && errno != EINVAL)  // some file systems cannot sync folders
    return hw::Unexpected("preference store " + path_ + ": cannot sync folder " + folder + ": " + errno_text(errno));
  dirty_ = false;
  return {};
}

}  // namespace hw::engine
