#include "net/lan_discovery.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace hw::net {

namespace {

constexpr char kRequestMagic[4] = {'H', 'W', 'L', 'Q'};
constexpr char kAnswerMagic[4] = {'H', 'W', 'L', 'A'};

void put_u16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u64(Bytes& b, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
std::uint16_t get_u16(ByteView b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
std::uint64_t get_u64(ByteView b, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
  return v;
}
void put_text(Bytes& b, const std::string& s, std::size_t cap) {
  std::size_t n = std::min(s.size(), cap);
  b.push_back(static_cast<std::uint8_t>(n));
  b.insert(b.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}
bool printable(ByteView b) {
  for (std::uint8_t c : b)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

Bytes encode_lan_request(const LanRequest& r) {
  Bytes b(kRequestMagic, kRequestMagic + 4);
  b.push_back(kLanVersion);
  put_u64(b, r.nonce);
  put_text(b, r.app_id, kLanMaxAppId);
  b.resize(kLanRequestBytes, 0);
  return b;
}

Bytes encode_lan_answer(const LanAnswer& a) {
  Bytes b(kAnswerMagic, kAnswerMagic + 4);
  b.push_back(kLanVersion);
  put_u64(b, a.nonce);
  put_u16(b, a.room_port);
  put_u16(b, a.rooms);
  put_u16(b, a.players);
  put_text(b, a.name, kLanMaxName);
  return b;  // 20 + at most 32 bytes: never more than a request
}

std::optional<LanRequest> decode_lan_request(ByteView b) {
  constexpr std::size_t kHead = 4 + 1 + 8 + 1;
  if (b.size() != kLanRequestBytes || std::memcmp(b.data(), kRequestMagic, 4) != 0 || b[4] != kLanVersion)
    return std::nullopt;
  std::size_t n = b[13];
  if (n == 0 || n > kLanMaxAppId) return std::nullopt;
  ByteView id = b.subspan(kHead, n);
  if (!printable(id)) return std::nullopt;
  for (std::size_t i = kHead + n; i < b.size(); ++i)
    if (b[i] != 0) return std::nullopt;  // the padding is zeros: anything else is not ours
  return LanRequest{get_u64(b, 5), std::string(id.begin(), id.end())};
}

std::optional<LanAnswer> decode_lan_answer(ByteView b) {
  constexpr std::size_t kHead = 4 + 1 + 8 + 2 + 2 + 2 + 1;
  if (b.size() < kHead || b.size() > kLanRequestBytes || std::memcmp(b.data(), kAnswerMagic, 4) != 0 ||
      b[4] != kLanVersion)
    return std::nullopt;
  std::size_t n = b[kHead - 1];
  if (n > kLanMaxName || b.size() != kHead + n) return std::nullopt;
  ByteView name = b.subspan(kHead, n);
  if (!printable(name)) return std::nullopt;
  LanAnswer a;
  a.nonce = get_u64(b, 5);
  a.room_port = get_u16(b, 13);
  a.rooms = get_u16(b, 15);
  a.players = get_u16(b, 17);
  a.name.assign(name.begin(), name.end());
  if (a.room_port == 0) return std::nullopt;
  return a;
}

// ---- socket --------------------------------------------------------------------------------------
UdpSocket::~UdpSocket() {
  if (fd_ >= 0) ::close(fd_);
}
UdpSocket::UdpSocket(UdpSocket&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
UdpSocket& UdpSocket::operator=(UdpSocket&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

Expected<void, std::string> UdpSocket::open(const std::string& address, std::uint16_t port, bool broadcast) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (::inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) return Unexpected("not an IPv4 address: " + address);
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Unexpected(std::string("socket: ") + std::strerror(errno));
  int one = 1;
  if (broadcast) ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::string why = std::strerror(errno);
    ::close(fd);
    return Unexpected("cannot bind " + address + ":" + std::to_string(port) + ": " + why);
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return {};
}

std::uint16_t UdpSocket::port() const {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

bool UdpSocket::send_to(const std::string& host, std::uint16_t port, ByteView bytes) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (fd_ < 0 || ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) return false;
  return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr) ==
         static_cast<ssize_t>(bytes.size());
}

std::optional<UdpSocket::Datagram> UdpSocket::receive() {
  if (fd_ < 0) return std::nullopt;
  // One byte more than any datagram of ours, so an oversized one shows as oversized.
  std::uint8_t buf[kLanRequestBytes * 2];
  sockaddr_in from{};
  socklen_t len = sizeof from;
  ssize_t n = ::recvfrom(fd_, buf, sizeof buf, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &len);
  if (n < 0) return std::nullopt;
  Datagram d;
  // A truncated datagram keeps its real size's verdict: it is filled with zeros past what
  // was read, so the decoders refuse it by its length.
  d.bytes.assign(buf, buf + std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf));
  if (static_cast<std::size_t>(n) > sizeof buf) d.bytes.resize(static_cast<std::size_t>(n), 0);
  char host[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &from.sin_addr, host, sizeof host);
  d.host = host;
  d.port = ntohs(from.sin_port);
  return d;
}

// ---- browser -------------------------------------------------------------------------------------
Expected<void, std::string> LanBrowser::open(const std::string& bind_address) {
  return socket_.open(bind_address, 0, /*broadcast=*/true);
}

bool LanBrowser::search(double now_s, const std::string& host, std::uint16_t port, std::uint64_t nonce) {
  if (nonce == 0) {
    std::random_device rd;
    nonce = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    if (nonce == 0) nonce = 1;
  }
  nonce_ = nonce;
  sent_s_ = now_s;
  servers_.clear();
  return socket_.send_to(host, port, encode_lan_request({nonce_, app_id_}));
}

bool LanBrowser::poll(double now_s) {
  bool changed = false;
  while (auto d = socket_.receive()) {
    auto a = decode_lan_answer(d->bytes);
    if (!a || a->nonce != nonce_) continue;  // late answers to an earlier search, or noise
    LanServer s{d->host, a->room_port, a->rooms, a->players, a->name, (now_s - sent_s_) * 1000.0};
    bool known = false;
    for (auto& old : servers_)
      if (old.address() == s.address()) {
        old = s;
        known = true;
      }
    if (!known) servers_.push_back(s);
    changed = true;
  }
  return changed;
}

}  // namespace hw::net
