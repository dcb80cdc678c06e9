// Asks the session bus with a raw socket, a deadline and poll, before Qt does without one.
#include "platform/session_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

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

bool send_all(int fd, std::string_view bytes, int64_t deadline) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if ((n < 0 && errno != EAGAIN && errno != EINTR) || !await(fd, POLLOUT, deadline)) {
      return false;
    }
  }
  return true;
}

// Appends what the bus sent next; false at its end, an error or the deadline.
bool receive_more(int fd, std::string& into, int64_t deadline) {
  char chunk[512];
  for (;;) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      into.append(chunk, static_cast<size_t>(n));
      return true;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    if (!await(fd, POLLIN, deadline)) return false;
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> unescaped(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    if (i + 2 >= value.size()) return std::nullopt;
    const int high = hex_digit(value[i + 1]), low = hex_digit(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The socket of one entry of an address, "unix:path=..." or "unix:abstract=..."; others are not asked.
std::optional<std::pair<sockaddr_un, socklen_t>> unix_socket_of(std::string_view entry) {
  const size_t colon = entry.find(':');
  if (colon == std::string_view::npos || entry.substr(0, colon) != "unix") return std::nullopt;
  std::string_view keys = entry.substr(colon + 1);
  while (!keys.empty()) {
    const size_t comma = keys.find(',');
    const std::string_view pair = keys.substr(0, comma);
    keys = comma == std::string_view::npos ? std::string_view{} : keys.substr(comma + 1);
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = pair.substr(0, equals);
    if (key != "path" && key != "abstract") continue;
    const std::optional<std::string> name = unescaped(pair.substr(equals + 1));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = key == "abstract" ? 1 : 0;  // an abstract name follows a zero byte
    if (!name || name->empty() || name->size() + offset >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path + offset, name->data(), name->size());
    const size_t length = offsetof(sockaddr_un, sun_path) + offset + name->size() + (offset ? 0 : 1);
    return std::pair{address, static_cast<socklen_t>(length)};
  }
  return std::nullopt;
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

bool bus_at_answers(const sockaddr_un& address, socklen_t length, int64_t deadline) {
  const Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (socket.fd < 0) return false;
  if (::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    if (errno != EINPROGRESS && errno != EAGAIN) return false;
    int error = 0;
    socklen_t size = sizeof error;
    if (!await(socket.fd, POLLOUT, deadline) || ::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 ||
        error != 0)
      return false;
  }
  std::string uid;
  for (const char c : std::to_string(::getuid())) {
    static constexpr char digits[] = "0123456789abcdef";
    uid += digits[static_cast<unsigned char>(c) >> 4];
    uid += digits[c & 0xf];
  }
  if (!send_all(socket.fd, std::string(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n", deadline)) return false;
  std::string reply;
  while (reply.find("\r\n") == std::string::npos)
    if (reply.size() > 4096 || !receive_more(socket.fd, reply, deadline)) return false;
  if (!reply.starts_with("OK ")) return false;
  if (!send_all(socket.fd, "BEGIN\r\n" + hello_message(), deadline)) return false;
  // Messages until Hello's reply: a method return lets us in, an error does not.
  std::string in = reply.substr(reply.find("\r\n") + 2);
  for (;;) {
    while (in.size() < 16)
      if (!receive_more(socket.fd, in, deadline)) return false;
    if (in[0] != 'l' && in[0] != 'B') return false;
    const uint64_t fields = u32_at(in, 12), body = u32_at(in, 4);
    const uint64_t total = 16 + (fields + 7) / 8 * 8 + body;
    if (in[1] == 2) return true;
    if (in[1] == 3 || total > (1U << 20)) return false;
    while (in.size() < total)
      if (!receive_more(socket.fd, in, deadline)) return false;
    in.erase(0, total);
  }
}

// Spelled so that D-Bus reads it back as it is: bytes outside its plain set as %XX.
std::string escaped(std::string_view value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b) || std::strchr("-_/.\\*", c)) {
      out += c;
    } else {
      out += '%';
      out += digits[b >> 4];
      out += digits[b & 0xf];
    }
  }
  return out;
}

}  // namespace

bool session_bus_answers(std::string_view address, int limit_ms) {
  const int64_t deadline = now_ms() + limit_ms;
  while (!address.empty()) {
    const size_t semicolon = address.find(';');
    const std::string_view entry = address.substr(0, semicolon);
    address = semicolon == std::string_view::npos ? std::string_view{} : address.substr(semicolon + 1);
    if (const auto socket = unix_socket_of(entry); socket && bus_at_answers(socket->first, socket->second, deadline))
      return true;
  }
  return false;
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
    if (session_bus_answers(address, 1000)) return "";
    line = "kelvorin: the session bus at " + address +
           " did not answer within a second; running without it (no accessibility, the tray without D-Bus)\n";
  }
  // "disabled:" fails at once where no address would have D-Bus start a bus of our own.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  ::unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
  ::unsetenv("AT_SPI_BUS_ADDRESS");
  return line;
}

}  // namespace kv
