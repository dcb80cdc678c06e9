// Asks the session bus with raw sockets, a deadline and poll, before Qt does without one: entry by
// entry, read and connected to as libdbus does.
#include "platform/session_bus.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

// Milliseconds on the monotonic clock (<chrono> does not compile with our execution charset).
int64_t now_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Waits for `events` on the socket until the deadline; false when it passed first.
bool await(int fd, short events, int64_t deadline) {
  for (;;) {
    const int64_t left = deadline - now_ms();
    if (left <= 0) return false;
    pollfd p{.fd = fd, .events = events, .revents = 0};
    const int n = ::poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

// How a step of the talk with the bus ended.
enum class Step { done, gone, late };

BusFate fate_of(Step step) { return step == Step::gone ? BusFate::closed : BusFate::silent; }

Step send_all(int fd, std::string_view bytes, int64_t deadline) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return Step::gone;
    } else if (!await(fd, POLLOUT, deadline)) {
      return Step::late;
    }
  }
  return Step::done;
}

// Appends what the bus sent next.
Step receive_more(int fd, std::string& into, int64_t deadline) {
  char chunk[512];
  for (;;) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      into.append(chunk, static_cast<size_t>(n));
      return Step::done;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) return Step::gone;
    if (!await(fd, POLLIN, deadline)) return Step::late;
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes an address value may hold as they are; D-Bus wants every other one as %XX.
bool plain_in_address(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr("-_/.\\*", c));
}

std::optional<std::string> unescaped(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (plain_in_address(value[i])) {
      out += value[i];
      continue;
    }
    if (value[i] != '%' || i + 2 >= value.size()) return std::nullopt;
    const int high = hex_digit(value[i + 1]), low = hex_digit(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Spelled so that D-Bus reads it back as it is.
std::string escaped(std::string_view value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : value) {
    if (plain_in_address(c)) {
      out += c;
    } else {
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += digits[b >> 4];
      out += digits[b & 0xf];
    }
  }
  return out;
}

// One entry of an address, "method:key=value,...", its values unescaped.
struct Entry {
  std::string_view text;
  std::string_view method;
  std::vector<std::pair<std::string_view, std::string>> values;

  // The first value of the key, as libdbus takes it, cut at a zero byte as its C strings are.
  std::optional<std::string> value(std::string_view key) const {
    for (const auto& [k, v] : values)
      if (k == key) return v.substr(0, v.find('\0'));
    return std::nullopt;
  }
};

// The entries in libdbus's order; nothing when libdbus would not read the address, and so connect to
// none of it.
std::optional<std::vector<Entry>> entries_of(std::string_view address) {
  if (address.empty()) return std::nullopt;
  std::vector<Entry> entries;
  size_t at = 0;
  while (at < address.size()) {
    const size_t end = std::min(address.find(';', at), address.size());
    const std::string_view text = address.substr(at, end - at);
    at = end + 1;
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    Entry entry{.text = text, .method = text.substr(0, colon), .values = {}};
    std::string_view keys = text.substr(colon + 1);
    while (!keys.empty()) {
      const size_t comma = keys.find(',');
      const std::string_view pair = keys.substr(0, comma);
      keys = comma == std::string_view::npos ? std::string_view{} : keys.substr(comma + 1);
      const size_t equals = pair.find('=');
      if (equals == std::string_view::npos || equals == 0 || equals + 1 == pair.size()) return std::nullopt;
      std::optional<std::string> value = unescaped(pair.substr(equals + 1));
      if (!value) return std::nullopt;
      entry.values.emplace_back(pair.substr(0, equals), std::move(*value));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

constexpr int still_pending = -1;

// Connects the nonblocking socket, waiting as libdbus's blocking connect would but only until the
// deadline: 0, still_pending, or the errno it was refused with.
int connect_by(int fd, const sockaddr* to, socklen_t length, int64_t deadline) {
  for (;;) {
    if (::connect(fd, to, length) == 0 || errno == EISCONN) return 0;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {  // a unix socket's backlog is full: a blocking connect would wait
      if (now_ms() >= deadline) return still_pending;
      ::poll(nullptr, 0, 10);
      continue;
    }
    if (errno != EINPROGRESS && errno != EALREADY) return errno;
    if (!await(fd, POLLOUT, deadline)) return still_pending;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
  }
}

void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

void pad_to(std::string& out, size_t alignment) {
  while (out.size() % alignment) out += '\0';
}

// org.freedesktop.DBus.Hello, little-endian, serial 1, no body.
std::string hello_message() {
  std::string m = {'l', 1, 0, 1};
  put_u32(m, 0);  // body length
  put_u32(m, 1);  // serial
  put_u32(m, 0);  // header fields' length, set below
  const size_t fields_start = m.size();
  const auto field = [&m](char code, char type, std::string_view text) {
    pad_to(m, 8);
    m += code;
    m += '\1';
    m += type;
    m += '\0';
    put_u32(m, static_cast<uint32_t>(text.size()));
    m += text;
    m += '\0';
  };
  field(1, 'o', "/org/freedesktop/DBus");
  field(2, 's', "org.freedesktop.DBus");
  field(3, 's', "Hello");
  field(6, 's', "org.freedesktop.DBus");
  const auto fields = static_cast<uint32_t>(m.size() - fields_start);
  for (int i = 0; i < 4; ++i) m[12 + i] = static_cast<char>((fields >> (8 * i)) & 0xff);
  pad_to(m, 8);
  return m;
}

uint32_t u32_at(std::string_view m, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    const auto byte = static_cast<uint32_t>(static_cast<unsigned char>(m[at + static_cast<size_t>(i)]));
    v |= m[0] == 'B' ? byte << (8 * (3 - i)) : byte << (8 * i);
  }
  return v;
}

// Messages after BEGIN until the reply to Hello.
BusFate hello_answered(int fd, std::string in, int64_t deadline) {
  for (;;) {
    while (in.size() < 16)
      if (const Step s = receive_more(fd, in, deadline); s != Step::done) return fate_of(s);
    if (in[0] != 'l' && in[0] != 'B') return BusFate::answered;  // not D-Bus, but an answer
    const uint64_t fields = u32_at(in, 12), body = u32_at(in, 4);
    const uint64_t total = 16 + (fields + 7) / 8 * 8 + body;
    if (in[1] == 2 || in[1] == 3 || total > (1U << 20)) return BusFate::answered;  // a return or an error
    while (in.size() < total)
      if (const Step s = receive_more(fd, in, deadline); s != Step::done) return fate_of(s);
    in.erase(0, total);
  }
}

// What the bus at the end of a connected socket says to the AUTH libdbus starts with.
BusFate talk(int fd, int64_t deadline) {
  std::string uid;
  for (const char c : std::to_string(::getuid())) {
    static constexpr char digits[] = "0123456789abcdef";
    uid += digits[static_cast<unsigned char>(c) >> 4];
    uid += digits[c & 0xf];
  }
  if (const Step s = send_all(fd, std::string(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n", deadline); s != Step::done)
    return fate_of(s);
  std::string reply;
  while (reply.find("\r\n") == std::string::npos) {
    if (reply.size() > 4096) return BusFate::answered;
    if (const Step s = receive_more(fd, reply, deadline); s != Step::done) return fate_of(s);
  }
  // REJECTED (a bus on tcp takes no EXTERNAL), an error: an answer, which libdbus does not wait on.
  if (!reply.starts_with("OK ")) return BusFate::answered;
  // Let in, libdbus sends Hello next and waits for its reply.
  if (const Step s = send_all(fd, "BEGIN\r\n" + hello_message(), deadline); s != Step::done) return fate_of(s);
  return hello_answered(fd, reply.substr(reply.find("\r\n") + 2), deadline);
}

void refuse(BusEntry& told, std::string why) {
  told.fate = BusFate::refused;
  told.why = std::move(why);
}

void ask_unix(const Entry& entry, int64_t deadline, BusEntry& told) {
  const std::optional<std::string> path = entry.value("path"), abstract = entry.value("abstract");
  if (entry.value("tmpdir")) return refuse(told, "tmpdir is for listening");
  if (!path && !abstract) return refuse(told, "no path");
  if (path && abstract) return refuse(told, "both path and abstract");
  const std::string& name = path ? *path : *abstract;
  const size_t offset = abstract ? 1 : 0;  // an abstract name follows a zero byte
  sockaddr_un address{};
  if (offset + name.size() > 99) return refuse(told, "the name is too long");
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + offset, name.data(), name.size());
  const Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.fd < 0) return refuse(told, std::strerror(errno));
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());
  const int error = connect_by(socket.fd, reinterpret_cast<const sockaddr*>(&address), length, deadline);
  if (error > 0) return refuse(told, std::strerror(error));
  told.fate = error == still_pending ? BusFate::silent : talk(socket.fd, deadline);
}

// libdbus tries the host's addresses in turn and stops at the first that takes the connection.
void ask_tcp(const Entry& entry, int64_t deadline, BusEntry& told) {
  const std::optional<std::string> host = entry.value("host"), port = entry.value("port"),
                                   family = entry.value("family");
  if (!port) return refuse(told, "no port");
  addrinfo hints{};
  hints.ai_family = !family ? AF_UNSPEC : *family == "ipv4" ? AF_INET : *family == "ipv6" ? AF_INET6 : -1;
  if (hints.ai_family < 0) return refuse(told, "unknown family " + *family);
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  if (const int failed = ::getaddrinfo(host ? host->c_str() : "localhost", port->c_str(), &hints, &found))
    return refuse(told, ::gai_strerror(failed));
  int error = EHOSTUNREACH;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    const Fd socket(::socket(a->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd < 0) {
      error = errno;
      break;
    }
    error = connect_by(socket.fd, a->ai_addr, a->ai_addrlen, deadline);
    if (error <= 0) {
      told.fate = error == still_pending ? BusFate::silent : talk(socket.fd, deadline);
      break;
    }
  }
  ::freeaddrinfo(found);
  if (error > 0) refuse(told, std::strerror(error));
}

void ask(const Entry& entry, int limit_ms, BusEntry& told) {
  const int64_t deadline = now_ms() + limit_ms;
  if (entry.method == "unix") {
    ask_unix(entry, deadline, told);
  } else if (entry.method == "tcp") {
    ask_tcp(entry, deadline, told);
  } else {
    told.fate = entry.method == "disabled" ? BusFate::disabled : BusFate::unasked;
  }
}

bool left_out(BusFate fate) { return fate == BusFate::silent || fate == BusFate::closed; }

// The line to say, kept one line whatever bytes the address holds.
std::string said(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return "kelvorin: the session bus " + text + "\n";
}

}  // namespace

bool SessionBusWalk::answered() const {
  for (const BusEntry& e : entries)
    if (e.fate == BusFate::answered) return true;
  return false;
}

std::string SessionBusWalk::address() const {
  std::string kept;
  for (const BusEntry& e : entries) {
    if (left_out(e.fate)) continue;
    if (!kept.empty()) kept += ';';
    kept += e.text;
  }
  return kept;
}

SessionBusWalk walk_session_bus(std::string_view address, int limit_ms) {
  SessionBusWalk walk;
  const std::optional<std::vector<Entry>> entries = entries_of(address);
  if (!entries) return walk;
  bool answered = false;
  for (const Entry& entry : *entries) {
    BusEntry& told =
        walk.entries.emplace_back(BusEntry{.text = std::string(entry.text), .fate = BusFate::not_reached, .why = ""});
    if (answered) continue;
    ask(entry, limit_ms, told);
    answered = told.fate == BusFate::answered;
  }
  return walk;
}

std::string keep_off_a_silent_session_bus() {
  const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  std::string address = given ? given : "";
  // Where D-Bus looks next without an address: the user's bus in the runtime folder.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); address.empty() && runtime && *runtime) {
    struct stat s {};
    const std::string path = std::string(runtime) + "/bus";
    if (::stat(path.c_str(), &s) == 0 && S_ISSOCK(s.st_mode)) address = "unix:path=" + escaped(path);
  }
  std::string line;
  if (!address.empty()) {
    const SessionBusWalk walk = walk_session_bus(address, 1000);
    bool going_on = false, dropped = false;
    for (const BusEntry& e : walk.entries) {
      going_on = going_on || e.fate == BusFate::answered || e.fate == BusFate::unasked;
      dropped = dropped || left_out(e.fate);
    }
    std::string told;
    for (const BusEntry& e : walk.entries) {
      if (!left_out(e.fate) && e.fate != BusFate::refused) continue;
      told += (told.empty() ? "at " : ", at ") + e.text;
      if (e.fate == BusFate::refused) told += " could not be connected to (" + e.why + ")";
      if (e.fate == BusFate::silent) told += " did not answer within a second";
      if (e.fate == BusFate::closed) told += " closed the connection unanswered";
      if (going_on && left_out(e.fate)) told += " and is left out";
    }
    if (going_on) {
      if (!dropped) return "";
      ::setenv("DBUS_SESSION_BUS_ADDRESS", walk.address().c_str(), 1);
      return said(told + "; going on with " + walk.address());
    }
    if (walk.entries.empty()) told = "address " + address + " cannot be read";
    if (!told.empty()) line = said(told + "; running without it (no accessibility, the tray without D-Bus)");
  }
  // "disabled:" fails at once where no address would have D-Bus start a bus of our own.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  ::unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
  ::unsetenv("AT_SPI_BUS_ADDRESS");
  return line;
}

}  // namespace kv
