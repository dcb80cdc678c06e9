// Asks the session bus with raw sockets, deadlines and poll, before Qt does without one: every entry at
// once, each read and connected to as libdbus does.
#include "platform/session_bus.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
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
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset(int f = -1) {
    if (fd >= 0) ::close(fd);
    fd = f;
  }
};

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

// One address to connect to: a unix socket's, or one of a tcp host's.
struct Target {
  int family = AF_UNSPEC;
  socklen_t length = 0;
  sockaddr_storage address{};
};

constexpr int max_targets = 64;

// What a lookup's process writes to its pipe.
struct Looked {
  int failed = 0;  // getaddrinfo's result
  int count = 0;
  std::array<Target, max_targets> targets{};
};

Target target_of(const addrinfo& a) {
  Target t;
  t.family = a.ai_family;
  t.length = std::min<socklen_t>(a.ai_addrlen, sizeof t.address);
  std::memcpy(&t.address, a.ai_addr, t.length);
  return t;
}

void add_targets(const addrinfo* found, std::vector<Target>& into) {
  for (const addrinfo* a = found; a && into.size() < max_targets; a = a->ai_next) into.push_back(target_of(*a));
}

// The lookup's process: asks the resolver, writes what it said, and ends without a word more.
[[noreturn]] void look_up_for_parent(HostLookup look_up, const std::string& host, const std::string& port,
                                     const addrinfo& hints, int to) {
  Looked looked;
  addrinfo* found = nullptr;
  looked.failed = look_up(host.c_str(), port.c_str(), &hints, &found);
  for (const addrinfo* a = looked.failed ? nullptr : found; a && looked.count < max_targets; a = a->ai_next)
    looked.targets[static_cast<size_t>(looked.count++)] = target_of(*a);
  const auto* bytes = reinterpret_cast<const char*>(&looked);
  for (size_t left = sizeof looked; left > 0;) {
    const ssize_t n = ::write(to, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    left -= static_cast<size_t>(n);
  }
  ::_exit(0);
}

// One entry asked as libdbus connects to it, a step whenever its lookup or its socket is ready, until
// it is judged or its time is up.
class Asking {
 public:
  Asking(const Entry& entry, HostLookup look_up) : entry_(entry), look_up_(look_up ? look_up : ::getaddrinfo) {}
  ~Asking() { stop_lookup(); }
  Asking(const Asking&) = delete;
  Asking& operator=(const Asking&) = delete;

  void start(int64_t now, int limit_ms);
  bool started() const { return stage_ != Stage::waiting; }
  bool over() const { return stage_ == Stage::over; }
  // The descriptor it waits on (-1: none) with its events, and when to come back at the latest.
  pollfd waits() const;
  int64_t wake_at() const { return stage_ == Stage::backlog ? std::min(retry_at_, deadline_) : deadline_; }
  void go_on(short ready, int64_t now);

  BusFate fate = BusFate::not_reached;
  std::string why;

 private:
  enum class Stage { waiting, looking_up, backlog, connecting, sending, hearing, over };

  void start_unix(int64_t now);
  void start_tcp(int64_t now);
  void start_lookup(int64_t now);
  void take_lookup(int64_t now);
  void connect_next(int64_t now);
  void connect_now(int64_t now);
  void connected();
  void send_more();
  void hear();
  void judge();
  void end(BusFate f, std::string reason = "");
  void stop_lookup();

  const Entry& entry_;
  HostLookup look_up_;
  Stage stage_ = Stage::waiting;
  int64_t deadline_ = 0;
  int64_t retry_at_ = 0;
  std::string host_, port_;
  addrinfo hints_{};
  pid_t lookup_ = -1;
  std::string looked_;
  std::vector<Target> targets_;
  size_t next_ = 0;
  int error_ = EHOSTUNREACH;  // why the last target refused
  std::optional<std::string> noncefile_;
  Fd fd_;  // the lookup's pipe, then the socket
  std::string out_, in_;
  bool let_in_ = false;  // our AUTH taken: Hello is next
};

void Asking::start(int64_t now, int limit_ms) {
  deadline_ = now + limit_ms;
  stage_ = Stage::connecting;
  if (entry_.method == "unix") {
    start_unix(now);
  } else if (entry_.method == "tcp" || entry_.method == "nonce-tcp") {
    start_tcp(now);
  } else {
    end(entry_.method == "disabled" ? BusFate::disabled : BusFate::unasked);
  }
}

void Asking::start_unix(int64_t now) {
  const std::optional<std::string> path = entry_.value("path"), abstract = entry_.value("abstract");
  if (entry_.value("tmpdir")) return end(BusFate::refused, "tmpdir is for listening");
  if (!path && !abstract) return end(BusFate::refused, "no path");
  if (path && abstract) return end(BusFate::refused, "both path and abstract");
  const std::string& name = path ? *path : *abstract;
  const size_t offset = abstract ? 1 : 0;  // an abstract name follows a zero byte
  if (offset + name.size() > 99) return end(BusFate::refused, "the name is too long");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + offset, name.data(), name.size());
  Target& t = targets_.emplace_back();
  t.family = AF_UNIX;
  t.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size());
  std::memcpy(&t.address, &address, sizeof address);
  connect_next(now);
}

// libdbus tries the host's addresses in turn and stops at the first that takes the connection.
void Asking::start_tcp(int64_t now) {
  const std::optional<std::string> host = entry_.value("host"), port = entry_.value("port"),
                                   family = entry_.value("family");
  noncefile_ = entry_.value("noncefile");
  // libdbus passes over a noncefile on tcp as over a nonce-tcp without one.
  if (noncefile_.has_value() != (entry_.method == "nonce-tcp"))
    return end(BusFate::refused, noncefile_ ? "a noncefile is for nonce-tcp" : "no noncefile");
  if (!port) return end(BusFate::refused, "no port");
  hints_.ai_family = !family ? AF_UNSPEC : *family == "ipv4" ? AF_INET : *family == "ipv6" ? AF_INET6 : -1;
  if (hints_.ai_family < 0) return end(BusFate::refused, "unknown family " + *family);
  hints_.ai_socktype = SOCK_STREAM;
  hints_.ai_protocol = IPPROTO_TCP;
  hints_.ai_flags = AI_ADDRCONFIG;
  host_ = host.value_or("localhost");
  port_ = *port;
  // A number needs no resolver: read here, at once.
  addrinfo numeric = hints_;
  numeric.ai_flags |= AI_NUMERICHOST;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host_.c_str(), port_.c_str(), &numeric, &found) != 0) return start_lookup(now);
  add_targets(found, targets_);
  ::freeaddrinfo(found);
  connect_next(now);
}

// A name goes to the resolver in a process of our own, which is ended when the entry's time is up: a
// thread could not be, and would read the environment while we change it.
void Asking::start_lookup(int64_t now) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) == 0) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ends[0]);
      look_up_for_parent(look_up_, host_, port_, hints_, ends[1]);
    }
    ::close(ends[1]);
    if (child > 0) {
      lookup_ = child;
      fd_.reset(ends[0]);
      ::fcntl(fd_.fd, F_SETFL, O_NONBLOCK);
      stage_ = Stage::looking_up;
      return;
    }
    ::close(ends[0]);
  }
  // No process to spare: the lookup holds us as it would hold libdbus.
  addrinfo* found = nullptr;
  if (const int failed = look_up_(host_.c_str(), port_.c_str(), &hints_, &found))
    return end(BusFate::refused, ::gai_strerror(failed));
  add_targets(found, targets_);
  ::freeaddrinfo(found);
  connect_next(now);
}

void Asking::take_lookup(int64_t now) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd_.fd, chunk, sizeof chunk);
    if (n > 0) {
      looked_.append(chunk, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else {
      break;
    }
  }
  stop_lookup();
  fd_.reset();
  Looked looked;
  if (looked_.size() != sizeof looked) return end(BusFate::refused, "the lookup ended unanswered");
  std::memcpy(&looked, looked_.data(), sizeof looked);
  if (looked.failed != 0) return end(BusFate::refused, ::gai_strerror(looked.failed));
  targets_.assign(looked.targets.begin(), looked.targets.begin() + std::clamp(looked.count, 0, max_targets));
  connect_next(now);
}

void Asking::connect_next(int64_t now) {
  if (next_ >= targets_.size()) return end(BusFate::refused, std::strerror(error_));
  fd_.reset(::socket(targets_[next_].family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd_.fd < 0) return end(BusFate::refused, std::strerror(errno));
  connect_now(now);
}

// Connects as libdbus's blocking connect would, but waiting only as long as the entry's time.
void Asking::connect_now(int64_t now) {
  const Target& t = targets_[next_];
  int result = 0;
  do {
    result = ::connect(fd_.fd, reinterpret_cast<const sockaddr*>(&t.address), t.length);
  } while (result != 0 && errno == EINTR);
  if (result == 0 || errno == EISCONN) return connected();
  if (errno == EAGAIN) {  // a unix socket's backlog is full: a blocking connect would wait
    stage_ = Stage::backlog;
    retry_at_ = now + 10;
  } else if (errno == EINPROGRESS || errno == EALREADY) {
    stage_ = Stage::connecting;
  } else {
    error_ = errno;
    ++next_;
    connect_next(now);
  }
}

void Asking::connected() {
  std::string first;
  if (noncefile_) {
    const Fd file(::open(noncefile_->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) return end(BusFate::refused, std::strerror(errno));
    // libdbus's open of a pipe waits for a writer, and its read for the bytes.
    struct stat s {};
    if (::fstat(file.fd, &s) == 0 && S_ISFIFO(s.st_mode)) return end(BusFate::silent);
    // Sixteen bytes whatever the file holds, as libdbus sends them.
    char nonce[16] = {};
    size_t got = 0;
    while (got < sizeof nonce) {
      const ssize_t n = ::read(file.fd, nonce + got, sizeof nonce - got);
      if (n > 0) {
        got += static_cast<size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    if (got == 0) return end(BusFate::refused, "no nonce in " + *noncefile_);
    first.assign(nonce, sizeof nonce);
  }
  std::string uid;
  for (const char c : std::to_string(::getuid())) {
    static constexpr char digits[] = "0123456789abcdef";
    uid += digits[static_cast<unsigned char>(c) >> 4];
    uid += digits[c & 0xf];
  }
  out_ = first + '\0' + "AUTH EXTERNAL " + uid + "\r\n";
  stage_ = Stage::sending;
  send_more();
}

void Asking::send_more() {
  while (!out_.empty()) {
    const ssize_t n = ::send(fd_.fd, out_.data(), out_.size(), MSG_NOSIGNAL);
    if (n > 0) {
      out_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else if (n == 0 || errno != EINTR) {
      return end(BusFate::closed);
    }
  }
  stage_ = Stage::hearing;
  judge();  // the answer to AUTH may have brought the reply to Hello with it
}

void Asking::hear() {
  char chunk[512];
  while (stage_ == Stage::hearing) {
    const ssize_t n = ::recv(fd_.fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      in_.append(chunk, static_cast<size_t>(n));
      judge();
    } else if (n < 0 && errno == EAGAIN) {
      return;
    } else if (n == 0 || errno != EINTR) {
      end(BusFate::closed);
    }
  }
}

// What the bus said so far to the AUTH libdbus starts with, then to its Hello; nothing yet when more
// is to come.
void Asking::judge() {
  if (!let_in_) {
    const size_t line_end = in_.find("\r\n");
    if (line_end == std::string::npos) {
      if (in_.size() > 4096) end(BusFate::answered);
      return;
    }
    // REJECTED (a bus on tcp takes no EXTERNAL), an error: an answer, which libdbus does not wait on.
    if (!in_.starts_with("OK ")) return end(BusFate::answered);
    // Let in, libdbus sends Hello next and waits for its reply.
    in_.erase(0, line_end + 2);
    let_in_ = true;
    out_ = "BEGIN\r\n" + hello_message();
    stage_ = Stage::sending;
    return send_more();
  }
  // Messages after BEGIN until the reply to Hello.
  while (in_.size() >= 16) {
    if (in_[0] != 'l' && in_[0] != 'B') return end(BusFate::answered);  // not D-Bus, but an answer
    const uint64_t fields = u32_at(in_, 12), body = u32_at(in_, 4);
    const uint64_t total = 16 + (fields + 7) / 8 * 8 + body;
    if (in_[1] == 2 || in_[1] == 3 || total > (1U << 20)) return end(BusFate::answered);  // a return or an error
    if (in_.size() < total) return;
    in_.erase(0, total);
  }
}

pollfd Asking::waits() const {
  short events = 0;
  if (stage_ == Stage::looking_up || stage_ == Stage::hearing) events = POLLIN;
  if (stage_ == Stage::connecting || stage_ == Stage::sending) events = POLLOUT;
  return {.fd = events ? fd_.fd : -1, .events = events, .revents = 0};
}

void Asking::go_on(short ready, int64_t now) {
  if (ready && stage_ == Stage::looking_up) {
    take_lookup(now);
  } else if (ready && stage_ == Stage::connecting) {
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd_.fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
    if (error == 0) {
      connected();
    } else {
      error_ = error;
      ++next_;
      connect_next(now);
    }
  } else if (ready && stage_ == Stage::sending) {
    send_more();
  } else if (ready && stage_ == Stage::hearing) {
    hear();
  }
  if (stage_ == Stage::backlog && now >= retry_at_) connect_now(now);
  if (started() && !over() && now >= deadline_) end(BusFate::silent);
}

void Asking::end(BusFate f, std::string reason) {
  fate = f;
  why = std::move(reason);
  stage_ = Stage::over;
  fd_.reset();
  stop_lookup();
}

void Asking::stop_lookup() {
  if (lookup_ <= 0) return;
  ::kill(lookup_, SIGKILL);
  while (::waitpid(lookup_, nullptr, 0) < 0 && errno == EINTR) {}
  lookup_ = -1;
}

// Done in libdbus's order: once an entry has answered and every one before it is judged, or all are.
bool decided(const std::deque<Asking>& asking) {
  for (const Asking& a : asking) {
    if (!a.over()) return false;
    if (a.fate == BusFate::answered) return true;
  }
  return true;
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

SessionBusWalk walk_session_bus(std::string_view address, int limit_ms, HostLookup look_up) {
  SessionBusWalk walk;
  const std::optional<std::vector<Entry>> entries = entries_of(address);
  if (!entries) return walk;
  std::deque<Asking> asking;
  for (const Entry& entry : *entries) asking.emplace_back(entry, look_up);
  // A few hundred at once at most, for the descriptors they hold; the next as those end.
  constexpr size_t at_once = 256;
  size_t started = 0;
  std::vector<pollfd> waits;
  for (;;) {
    int64_t now = now_ms();
    size_t running = 0;
    for (size_t i = 0; i < started; ++i) running += asking[i].over() ? 0 : 1;
    for (; started < asking.size() && running < at_once; ++started) {
      asking[started].start(now, limit_ms);
      running += asking[started].over() ? 0 : 1;
    }
    if (decided(asking)) break;
    waits.clear();
    int64_t wake = now + limit_ms;
    for (size_t i = 0; i < started; ++i) {
      waits.push_back(asking[i].waits());
      if (!asking[i].over()) wake = std::min(wake, asking[i].wake_at());
    }
    ::poll(waits.data(), waits.size(), static_cast<int>(std::max<int64_t>(wake - now, 0)));
    now = now_ms();
    for (size_t i = 0; i < started; ++i)
      if (!asking[i].over()) asking[i].go_on(waits[i].revents, now);
  }
  bool reached = true;
  for (size_t i = 0; i < asking.size(); ++i) {
    const Asking& a = asking[i];
    walk.entries.push_back(BusEntry{.text = std::string((*entries)[i].text),
                                    .fate = reached ? a.fate : BusFate::not_reached,
                                    .why = reached ? a.why : ""});
    reached = reached && a.fate != BusFate::answered;
  }
  return walk;
}

std::string keep_off_a_silent_session_bus() {
  const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  std::string address = given ? given : "";
  // Where libdbus looks next without an address: the user's bus in the runtime folder, a socket of the
  // user's own and not a link to one; anything else there has it autolaunch a bus.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); address.empty() && runtime) {
    struct stat s {};
    const std::string path = std::string(runtime) + "/bus";
    if (::lstat(path.c_str(), &s) == 0 && S_ISSOCK(s.st_mode) && s.st_uid == ::getuid())
      address = "unix:path=" + escaped(path);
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
