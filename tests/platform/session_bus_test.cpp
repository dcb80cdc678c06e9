/*
 * Tests walk_session_bus and keep_off_a_silent_session_bus against fake buses and, where one is
 * installed, real dbus-daemon processes. A Listener is a socket on a path, an abstract name or a
 * loopback tcp port, and its thread plays a scripted part in the handshake. Each test builds a
 * semicolon-joined address from listeners, walks it within a time budget, and checks each entry's
 * BusFate, the time taken and the address left behind. SessionBusTest owns a temporary folder, the
 * listeners and the spawned daemons. TearDown kills and reaps the daemons, then destroys the
 * listeners so their threads join, then removes the folder.
 */
#include "platform/session_bus.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/scoped_env.h"

// Passed to posix_spawn so the daemon inherits this process's current environment, including a
// HOME set through ScopedEnv.
extern char** environ;

namespace kv {

// So that a failure names the fates.
void PrintTo(BusFate fate, std::ostream* out) {
  // Indexed by the fate's integer value, so this list follows the order of BusFate's values.
  static constexpr const char* names[] = {"answered", "silent",   "closed",     "refused",
                                          "unasked",  "disabled", "not_reached"};
  *out << names[static_cast<int>(fate)];
}

namespace {

namespace fs = std::filesystem;
using namespace std::literals;

// Uses the monotonic clock so that wall-clock changes cannot upset the timing checks; for example,
// tv_sec 5 and tv_nsec 250000000 give 5250.
int64_t now_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

enum class Kind { path, abstract, tcp };

// A socket of the test's own: at a path in the test's folder, under an abstract name, or on a port of
// 127.0.0.1. It listens unless told to refuse: then it is only bound, and connections are refused.
class Listener {
 public:
  // For tcp, sin_port stays zero from the value-initialised address, so the kernel picks a free
  // port and getsockname reads it back.
  Listener(Kind kind, const fs::path& path, bool listening = true) : kind_(kind), path_(path.string()) {
    if (kind == Kind::tcp) {
      fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t length = sizeof a;
      EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), length), 0);
      EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length), 0);
      port_ = ntohs(a.sin_port);
    } else {
      fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      // An abstract name starts with a zero byte, so the name is copied one byte in and
      // sun_path[0] stays zero.
      const size_t offset = kind == Kind::abstract ? 1 : 0;
      std::strncpy(a.sun_path + offset, path_.c_str(), sizeof a.sun_path - 1 - offset);
      // The length covers only the name's bytes, with no trailing NUL, so an abstract name is
      // exactly the path string; for a 9-byte name it is offsetof plus 1 plus 9.
      const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path_.size());
      EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), length), 0);
    }
    // A socket that is only bound accepts no connections, so connecting to it is refused.
    if (listening) { EXPECT_EQ(::listen(fd_, 4), 0); }
  }
  ~Listener() {
    ::shutdown(fd_, SHUT_RDWR);  // a server never reached gives up its accept
    // The join must come after the shutdown, or a thread still blocked in accept would keep the
    // destructor waiting forever.
    if (server_.joinable()) server_.join();
    ::close(fd_);
    // Only a path socket leaves a file behind; abstract names and ports vanish with the
    // descriptor.
    if (kind_ == Kind::path) fs::remove(path_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Serves one connection with `serve` on a thread this object joins.
  void serve_one(std::function<void(int)> serve) {
    // The thread captures this, so it must end before the object does, which the destructor
    // ensures.
    server_ = std::thread([this, serve = std::move(serve)] {
      const int client = ::accept(fd_, nullptr, nullptr);
      // After the destructor's shutdown, accept fails and the thread returns without serving
      // anyone.
      if (client < 0) return;
      serve(client);
      ::close(client);
    });
  }
  std::string address() const {
    switch (kind_) {
      case Kind::path: return "unix:path=" + path_;
      case Kind::abstract: return "unix:abstract=" + path_;
      case Kind::tcp: return "tcp:host=127.0.0.1,port=" + std::to_string(port_);
    }
    // Reached only for a value outside the three kinds; it keeps every path through the function
    // returning.
    return "";
  }

 private:
  Kind kind_;
  std::string path_;
  int fd_ = -1;
  int port_ = 0;
  std::thread server_;
};

// Reads until the client ends the connection.
void drain(int client) {
  char buffer[256];
  // Returns on end of stream or on an error alike.
  while (::recv(client, buffer, sizeof buffer, 0) > 0) {}
}

// Reads the client's first line (the AUTH after its zero byte), says `answer`, then reads on.
void answer_auth_with(int client, const std::string& answer) {
  std::string got;
  char buffer[256];
  // The client's zero byte and AUTH line may come in any split over several reads, so reading goes
  // on until CRLF appears.
  while (got.find("\r\n") == std::string::npos) {
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    got.append(buffer, static_cast<size_t>(n));
  }
  // A walk that had its answer elsewhere first may have gone already.
  if (::send(client, answer.data(), answer.size(), MSG_NOSIGNAL) > 0) drain(client);
}

// Takes the authentication but keeps quiet at Hello.
void accept_auth_only(int client) { answer_auth_with(client, "OK 0123456789abcdef0123456789abcdef\r\n"); }

// A tcp bus's answer to EXTERNAL, which it cannot check there.
void reject_auth(int client) { answer_auth_with(client, "REJECTED DBUS_COOKIE_SHA1\r\n"); }

// Lets in, then answers whatever comes next as if it were Hello: a method return, serial 1, no body.
void answer_hello(int client) {
  // Appended to the OK and sent in the same send, so a client that goes on to Hello finds its
  // reply already waiting.
  const char reply[16] = {'l', 2, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  answer_auth_with(client, "OK 0123456789abcdef0123456789abcdef\r\n" + std::string(reply, sizeof reply));
}

class SessionBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X's in place, so the template must be a writable array, not a literal.
    char name[] = "/tmp/kv-bus-test.XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    // Each daemon is waited for after SIGTERM so that none is left running or unreaped after the
    // test.
    for (const pid_t daemon : daemons_) {
      ::kill(daemon, SIGTERM);
      ::waitpid(daemon, nullptr, 0);
    }
    // Listeners go before the folder: their destructors join their threads and remove their own
    // path sockets.
    listeners_.clear();
    fs::remove_all(dir_);
  }

  // A real dbus-daemon with these arguments; false when there is none on this machine.
  bool start_daemon(std::vector<std::string> arguments) {
    // Only this fixed path is tried; tests that need a daemon skip when start_daemon or its
    // callers report none.
    const char* path = "/usr/bin/dbus-daemon";
    if (::access(path, X_OK) != 0) return false;
    // --nofork keeps the spawned pid as the daemon itself, so TearDown's kill and waitpid reach
    // it.
    arguments.insert(arguments.begin(), {path, "--nofork", "--nopidfile"});
    std::vector<char*> argv;
    // argv points into the strings held by arguments, which stay alive until posix_spawn has
    // copied them.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t daemon = -1;
    // Its keyring, were a client to ask for one, in the test's folder.
    const test::ScopedEnv home("HOME", dir_.c_str());
    if (::posix_spawn(&daemon, path, nullptr, nullptr, argv.data(), environ) != 0) return false;
    daemons_.push_back(daemon);
    return true;
  }
  // A real dbus-daemon at dir_/bus; "" when there is none on this machine.
  std::string real_bus() {
    const std::string socket = (dir_ / "bus").string();
    if (!start_daemon({"--session", "--address=unix:path=" + socket})) return "";
    // Waits up to 300 times 10 ms, three seconds, for the socket to appear; the address is
    // returned even if it never does.
    for (int i = 0; i < 300 && !fs::is_socket(socket); ++i) ::usleep(10000);
    return "unix:path=" + socket;
  }
  // A real dbus-daemon on a port of 127.0.0.1, which takes cookies, not EXTERNAL; "" when there is none.
  std::string real_tcp_bus() {
    const fs::path config = dir_ / "tcp.conf";
    // port=0 lets the daemon choose its port, which only its printed address reveals; only cookie
    // authentication is offered.
    std::ofstream(config) << "<busconfig><type>session</type><listen>tcp:host=127.0.0.1,port=0</listen>"
                             "<auth>DBUS_COOKIE_SHA1</auth><policy context=\"default\">"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n";
    // The daemon is given the write end's number and prints its address there, ending with a
    // newline.
    int told[2];
    if (::pipe(told) != 0) return "";
    const bool started =
        start_daemon({"--config-file=" + config.string(), "--print-address=" + std::to_string(told[1])});
    ::close(told[1]);
    std::string address;
    char buffer[256];
    pollfd p{.fd = told[0], .events = POLLIN, .revents = 0};
    // Reads until a newline, end of stream, an error, or five seconds without data; if the daemon
    // never started, the address stays empty.
    while (started && address.find('\n') == std::string::npos && ::poll(&p, 1, 5000) > 0) {
      const ssize_t n = ::read(told[0], buffer, sizeof buffer);
      if (n <= 0) break;
      address.append(buffer, static_cast<size_t>(n));
    }
    ::close(told[0]);
    // With no newline, find gives npos and substr keeps the whole string, which is empty when
    // nothing was read.
    return address.substr(0, address.find('\n'));
  }
  // A listener of the test's, kept until the test ends, serving one connection with `serve` when given.
  std::string listener(Kind kind, std::function<void(int)> serve = nullptr, bool listening = true) {
    // Named s0, s1 and so on by count, so each listener in a test gets its own path or abstract
    // name inside this test's folder.
    const fs::path name = dir_ / ("s" + std::to_string(listeners_.size()));
    // Held in listeners_, so the socket and its serving thread last until TearDown.
    auto& made = listeners_.emplace_back(std::make_unique<Listener>(kind, name, listening));
    if (serve) made->serve_one(std::move(serve));
    return made->address();
  }

  // A listener of the test's at `path`.
  void listener_at(const fs::path& path, std::function<void(int)> serve) {
    auto& made = listeners_.emplace_back(std::make_unique<Listener>(Kind::path, path));
    if (serve) made->serve_one(std::move(serve));
  }

  fs::path dir_;
  std::vector<pid_t> daemons_;
  std::vector<std::unique_ptr<Listener>> listeners_;
};

// Reduces a walk to its entries' fates in order, so a whole walk can be compared with one vector.
std::vector<BusFate> fates(const SessionBusWalk& walk) {
  std::vector<BusFate> out;
  for (const BusEntry& e : walk.entries) out.push_back(e.fate);
  return out;
}

// Every case runs on each of the three kinds with a 300 ms budget; only the silent ones must use
// up nearly all of it.
TEST_F(SessionBusTest, ABusThatDoesNotAnswerIsGivenUpWithinItsTime) {
  struct Case {
    const char* what;
    std::function<void(int)> serve;  // null: connections wait in the backlog, never accepted
    BusFate fate;
  };
  const Case cases[] = {
      {"never accepted nor answered", nullptr, BusFate::silent},
      {"closed at once", [](int) {}, BusFate::closed},
      {"authenticates, then silent", accept_auth_only, BusFate::silent},
      {"reads forever, says nothing", drain, BusFate::silent},
  };
  for (const Kind kind : {Kind::path, Kind::abstract, Kind::tcp}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // A fresh listener for each case, since each serves at most one connection.
      const std::string deaf = listener(kind, c.serve);
      SCOPED_TRACE(deaf);
      const int64_t start = now_ms();
      const SessionBusWalk walk = walk_session_bus(deaf, 300);
      const int64_t took = now_ms() - start;
      EXPECT_LT(took, 1300);
      // 290 rather than 300 leaves room for rounding down to whole milliseconds.
      if (c.fate == BusFate::silent) { EXPECT_GE(took, 290); }
      EXPECT_EQ(fates(walk), std::vector{c.fate});
      EXPECT_FALSE(walk.answered());
      EXPECT_EQ(walk.address(), "");
    }
  }
}

// A hung bus's backlog fills up: libdbus's connect then waits, so it is silent, not refusing.
TEST_F(SessionBusTest, AUnixBusWithAFullBacklogIsSilent) {
  const std::string deaf = listener(Kind::path);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string path = deaf.substr(deaf.find('=') + 1);
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  std::vector<int> held;
  // Connects without blocking until one fails; on a Unix socket a full backlog makes such a
  // connect fail with EAGAIN rather than being refused.
  for (;;) {
    held.push_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (::connect(held.back(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) break;
  }
  ASSERT_EQ(errno, EAGAIN);
  const int64_t start = now_ms();
  const SessionBusWalk walk = walk_session_bus(deaf, 300);
  EXPECT_GE(now_ms() - start, 290);
  EXPECT_EQ(fates(walk), std::vector{BusFate::silent});
  // The held connections are closed only after the walk, so the backlog stays full while it runs.
  for (const int fd : held) ::close(fd);
}

// The budget is 5000 ms but each walk must end within 1000, so it is the answer that ends the
// wait; a REJECTED counts as an answer.
TEST_F(SessionBusTest, ABusThatAnswersAtAllIsAlive) {
  struct Case {
    const char* what;
    Kind kind;
    std::function<void(int)> serve;
  };
  const Case cases[] = {
      {"REJECTED on a path", Kind::path, reject_auth},
      {"REJECTED on tcp", Kind::tcp, reject_auth},
      {"lets in and answers Hello, abstract", Kind::abstract, answer_hello},
      {"lets in and answers Hello, tcp", Kind::tcp, answer_hello},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bus = listener(c.kind, c.serve);
    const int64_t start = now_ms();
    const SessionBusWalk walk = walk_session_bus(bus, 5000);
    EXPECT_LT(now_ms() - start, 1000);
    EXPECT_EQ(fates(walk), std::vector{BusFate::answered});
    EXPECT_EQ(walk.address(), bus);
  }
}

// Covers empty, disabled, a port with no listener, a missing socket, a bad escape and plain junk.
TEST_F(SessionBusTest, AddressesThatNameNoUsableSocketAreNotAnswers) {
  for (const std::string& address :
       std::initializer_list<std::string>{"", "disabled:", "tcp:host=127.0.0.1,port=1",
                                          "unix:path=" + (dir_ / "none").string(), "unix:path=%zz", "garbage"}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(walk_session_bus(address, 300).answered());
  }
}

// Each entry must fail at once despite the 5000 ms budget, and it stays in the address left
// behind.
TEST_F(SessionBusTest, AnEntryThatGetsNoConnectionCostsNoTimeAndIsKept) {
  const std::string refusing_path = listener(Kind::path, nullptr, false);
  const std::string refusing_tcp = listener(Kind::tcp, nullptr, false);
  const std::string missing = "unix:path=" + (dir_ / "none").string();
  // A path of 100 characters after "unix:path=".
  const std::string too_long = "unix:path=/" + std::string(99, 'a');
  // Also covers a tcp entry without a port, an unknown family, a tmpdir key, and path and abstract
  // given together.
  for (const std::string& entry :
       {refusing_path, refusing_tcp, missing, too_long, "unix:abstract=kv-none-here"s, "tcp:host=127.0.0.1"s,
        "tcp:host=127.0.0.1,port=1,family=ipx"s, "unix:tmpdir=/tmp"s, "unix:path=/a,abstract=b"s}) {
    SCOPED_TRACE(entry);
    const int64_t start = now_ms();
    const SessionBusWalk walk = walk_session_bus(entry, 5000);
    EXPECT_LT(now_ms() - start, 500);
    EXPECT_EQ(fates(walk), std::vector{BusFate::refused});
    EXPECT_EQ(walk.address(), entry);
  }
}

TEST_F(SessionBusTest, AnAddressLibdbusCannotReadGivesNoEntries) {
  // Bad or short escapes, a space, a missing value or key, an empty value, and empty entries at
  // the start or in the middle, each make the whole address unreadable.
  for (const char* address : {"", "garbage", "unix:path=%zz", "unix:path=%4", "unix:path=/a b", "unix:path", "unix:=/a",
                              "unix:path=", ";unix:path=/a", "unix:path=/a;;unix:path=/b"}) {
    SCOPED_TRACE(address);
    const SessionBusWalk walk = walk_session_bus(address, 300);
    EXPECT_TRUE(walk.entries.empty());
    EXPECT_EQ(walk.address(), "");
  }
}

TEST_F(SessionBusTest, EntriesAreAskedSideBySideAndJudgedInOrderUntilOneAnswers) {
  using enum BusFate;
  // Each serving listener answers only one connection, so none of them is used in more than one
  // case.
  const std::string deaf_path = listener(Kind::path), deaf_abstract = listener(Kind::abstract),
                    deaf_tcp = listener(Kind::tcp), deaf_tcp_2 = listener(Kind::tcp),
                    hello_path = listener(Kind::path, answer_hello), rejects_tcp = listener(Kind::tcp, reject_auth),
                    rejects_path = listener(Kind::path, reject_auth), refusing = listener(Kind::tcp, nullptr, false),
                    hello_tcp = listener(Kind::tcp, answer_hello), hello_path_2 = listener(Kind::path, answer_hello),
                    missing = "unix:path=" + (dir_ / "none").string(), run = "unixexec:path=/bin/true",
                    tcp_by_default_host = "tcp:port=" + rejects_tcp.substr(rejects_tcp.rfind('=') + 1),
                    tcp_with_nonce = hello_tcp + ",noncefile=" + (dir_ / "nonce").string();
  // The content of the noncefile named in tcp_with_nonce.
  std::ofstream(dir_ / "nonce") << "0123456789abcdef";
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::vector<BusFate> fates;
    // The address the walk leaves: silent entries are dropped, while refused, unasked and answered
    // entries stay, along with anything after the one that answered.
    std::string after;
    bool deaf;  // an entry uses up its time
  };
  const Case cases[] = {
      {"a deaf tcp entry before a unix bus", {deaf_tcp, hello_path}, {silent, answered}, hello_path, true},
      {"deaf entries of every kind before a bus on tcp, the host libdbus's default",
       {deaf_path, deaf_abstract, deaf_tcp_2, tcp_by_default_host},
       {silent, silent, silent, answered},
       tcp_by_default_host,
       true},
      {"refused and missing sockets before a bus",
       {refusing, missing, rejects_path},
       {refused, refused, answered},
       refusing + ";" + missing + ";" + rejects_path,
       false},
      {"an entry libdbus runs itself stays, the deaf one before it goes",
       {deaf_path, run},
       {silent, unasked},
       run,
       true},
      {"a tcp entry with a noncefile, which libdbus passes over, before a deaf one and a bus",
       {tcp_with_nonce, deaf_abstract, hello_path_2},
       {refused, silent, answered},
       tcp_with_nonce + ";" + hello_path_2,
       true},
      {"all deaf", {deaf_abstract, deaf_tcp}, {silent, silent}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string address;
    // Joins the entries with semicolons, with none at the start.
    for (const std::string& e : c.entries) address += (address.empty() ? "" : ";") + e;
    const int64_t start = now_ms();
    const SessionBusWalk walk = walk_session_bus(address, 300);
    const int64_t took = now_ms() - start;
    if (c.deaf) { EXPECT_GE(took, 290); }
    EXPECT_LT(took, 1000);
    EXPECT_EQ(fates(walk), c.fates);
    EXPECT_EQ(walk.address(), c.after);
  }
}

// Each silent entry's time runs beside the others', not after them.
TEST_F(SessionBusTest, AHundredDeafEntriesCostOneEntrysTime) {
  std::vector<std::string> deaf;
  // Cycles through path, abstract and tcp, 34, 33 and 33 of each.
  for (int i = 0; i < 100; ++i)
    deaf.push_back(listener(i % 3 == 0 ? Kind::path : i % 3 == 1 ? Kind::abstract : Kind::tcp));
  const std::string bus = listener(Kind::path, answer_hello);
  std::string address;
  for (const std::string& e : deaf) address += e + ";";
  const int64_t start = now_ms();
  const SessionBusWalk walk = walk_session_bus(address + bus, 1000);
  const int64_t took = now_ms() - start;
  // The bus comes last, so the walk must wait out the deaf entries, but all in one second, not one
  // after another.
  EXPECT_GE(took, 990);
  EXPECT_LT(took, 1500);
  std::vector<BusFate> expected(100, BusFate::silent);
  expected.push_back(BusFate::answered);
  EXPECT_EQ(fates(walk), expected);
  EXPECT_EQ(walk.address(), bus);
}

// A resolver that takes as long as the name says: "ms<N>.test" gives 127.0.0.1 after N milliseconds,
// "never.test" nothing ever, any other name is unknown.
int paced_lookup(const char* host, const char* port, const addrinfo* hints, addrinfo** found) {
  const std::string name = host;
  // Blocks forever, so the walk itself must give the lookup up when its time is out.
  if (name == "never.test")
    for (;;) ::pause();
  if (!name.starts_with("ms")) return EAI_NONAME;
  ::usleep(static_cast<useconds_t>(std::stoi(name.substr(2)) * 1000));
  addrinfo numeric = *hints;
  numeric.ai_flags |= AI_NUMERICHOST;
  return ::getaddrinfo("127.0.0.1", port, &numeric, found);
}

// This process's children, ended ones not yet reaped among them.
int children() {
  // Counts entries in /proc whose parent is this process.
  int count = 0;
  std::error_code ignored;
  for (const fs::directory_entry& e : fs::directory_iterator("/proc", ignored)) {
    // Skips every name in /proc that is not all digits, that is, anything that is not a process.
    if (e.path().filename().string().find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    // A stat line reads "pid (comm) state ppid ..."; comm may hold spaces or ')', so the last ')'
    // is used, and the parent id starts four characters later: in "12 (a b) S 34", that is 34.
    const size_t close = stat.rfind(')');
    if (close != std::string::npos && close + 4 < stat.size() && std::atoi(stat.c_str() + close + 4) == ::getpid())
      ++count;
  }
  return count;
}

TEST_F(SessionBusTest, AHostsLookupCountsWithinItsEntrysTime) {
  using enum BusFate;
  struct Case {
    const char* host;
    std::vector<BusFate> fates;  // of the entry, then of a unix bus after it
    int64_t at_least, below;     // milliseconds the walk takes
  };
  // A lookup within the 500 ms budget is answered and the bus after it is never reached; one past
  // the budget is silent; an unknown name is refused at once.
  const Case cases[] = {
      {"ms100.test", {answered, not_reached}, 90, 490},
      {"ms1500.test", {silent, answered}, 490, 1000},
      {"never.test", {silent, answered}, 490, 1000},
      {"unknown.test", {refused, answered}, 0, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    // New listeners for each case, since each answers one connection only.
    const std::string bus_on_tcp = listener(Kind::tcp, answer_hello), bus = listener(Kind::path, answer_hello);
    const std::string entry =
        std::string("tcp:host=") + c.host + ",port=" + bus_on_tcp.substr(bus_on_tcp.rfind('=') + 1);
    // Counted before the walk, so any child process the walk leaves behind shows up as a
    // difference.
    const int before = children();
    const int64_t start = now_ms();
    const SessionBusWalk walk = walk_session_bus(entry + ";" + bus, 500, paced_lookup);
    const int64_t took = now_ms() - start;
    EXPECT_GE(took, c.at_least);
    EXPECT_LT(took, c.below);
    EXPECT_EQ(fates(walk), c.fates);
    // A lookup still running when its time was up is ended, not left behind.
    EXPECT_EQ(children(), before);
  }
}

// Reads the 16 bytes a nonce-tcp client sends first and closes unless they are `nonce`; then a bus.
std::function<void(int)> checks_nonce(std::string nonce) {
  // Reads one byte at a time so that nothing past the 16 nonce bytes is taken; otherwise it
  // returns without answering, and the Listener's thread closes the connection.
  return [nonce = std::move(nonce)](int client) {
    std::string got;
    char byte = 0;
    while (got.size() < 16 && ::recv(client, &byte, 1, 0) == 1) got += byte;
    if (got == nonce) answer_hello(client);
  };
}

TEST_F(SessionBusTest, ANonceTcpEntryIsAskedWithItsNonce) {
  using enum BusFate;
  // Built with an explicit length, so the leading zero byte and the CR LF inside it stay part of
  // the 16 bytes.
  const std::string nonce("\0\r\n 3456789abcdef", 16);
  const fs::path right = dir_ / "right", wrong = dir_ / "wrong", empty = dir_ / "empty", pipe = dir_ / "pipe";
  std::ofstream(right, std::ios::binary) << nonce;
  std::ofstream(wrong, std::ios::binary) << "fedcba9876543210";
  std::ofstream(empty, std::ios::binary) << "";
  // Opening a FIFO for reading blocks until a writer appears, and none ever does here.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    const char* what;
    fs::path noncefile;
    std::function<void(int)> serve;  // null: deaf
    std::vector<BusFate> fates;      // of the entry, then of a bus after it
    bool deaf;                       // the entry uses up its time
  };
  const Case cases[] = {
      {"its nonce, then the talk", right, checks_nonce(nonce), {answered, not_reached}, false},
      {"another nonce: closed", wrong, checks_nonce(nonce), {closed, answered}, false},
      {"a port that takes the connection and says nothing", right, nullptr, {silent, answered}, true},
      {"no noncefile: passed over at once", dir_ / "none", nullptr, {refused, answered}, false},
      {"an empty noncefile: passed over at once", empty, nullptr, {refused, answered}, false},
      {"a pipe, which libdbus waits on", pipe, nullptr, {silent, answered}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string port = listener(Kind::tcp, c.serve), bus = listener(Kind::path, answer_hello);
    const std::string entry =
        "nonce-tcp:host=127.0.0.1,port=" + port.substr(port.rfind('=') + 1) + ",noncefile=" + c.noncefile.string();
    const int64_t start = now_ms();
    const SessionBusWalk walk = walk_session_bus(entry + ";" + bus, 300);
    const int64_t took = now_ms() - start;
    if (c.deaf) { EXPECT_GE(took, 290); }
    // Entries that are not deaf must end well before the 300 ms budget.
    EXPECT_LT(took, c.deaf ? 1000 : 250);
    EXPECT_EQ(fates(walk), c.fates);
    // A silent or closed entry is dropped, leaving only the bus; a refused or answered one stays
    // in front of it.
    EXPECT_EQ(walk.address(), c.fates[0] == silent || c.fates[0] == closed ? bus : entry + ";" + bus);
  }
}

TEST_F(SessionBusTest, NothingAfterTheEntryThatAnswersIsWaitedFor) {
  const std::string bus = listener(Kind::path, reject_auth), deaf = listener(Kind::tcp);
  const int64_t start = now_ms();
  // The trailing semicolon is accepted and is not kept in the address left behind.
  const SessionBusWalk walk = walk_session_bus(bus + ";" + deaf + ";", 1000);
  EXPECT_LT(now_ms() - start, 500);
  EXPECT_EQ(fates(walk), (std::vector{BusFate::answered, BusFate::not_reached}));
  EXPECT_EQ(walk.address(), bus + ";" + deaf);
}

TEST_F(SessionBusTest, ARealBusAnswersAlsoAfterAnEntryThatDoesNot) {
  const std::string bus = real_bus();
  if (bus.empty()) GTEST_SKIP() << "no dbus-daemon";
  EXPECT_TRUE(walk_session_bus(bus, 5000).answered());
  EXPECT_TRUE(walk_session_bus("unix:path=" + (dir_ / "none").string() + ";" + bus, 5000).answered());
  // An escaped path reads back as the same socket.
  std::string escaped = bus;
  // %62 is the escaped form of 'b', so this names the same socket.
  escaped.replace(escaped.rfind("/bus"), 4, "/%62us");
  EXPECT_TRUE(walk_session_bus(escaped, 5000).answered());
}

TEST_F(SessionBusTest, ARealBusOnTcpAnswersThoughItTurnsEXTERNALDown) {
  const std::string bus = real_tcp_bus();
  if (bus.empty()) GTEST_SKIP() << "no dbus-daemon";
  ASSERT_TRUE(bus.starts_with("tcp:")) << bus;
  const std::string deaf = listener(Kind::tcp);
  // The real tcp daemon allows only cookie authentication, yet the walk still counts it as
  // answered.
  const SessionBusWalk walk = walk_session_bus(deaf + ";" + bus, 300);
  EXPECT_EQ(fates(walk), (std::vector{BusFate::silent, BusFate::answered}));
  EXPECT_EQ(walk.address(), bus);
}

TEST_F(SessionBusTest, WithoutAnAnsweringBusQtIsKeptOffItAndNoBusIsStarted) {
  const std::string bus = real_bus();
  const std::string tcp_bus = real_tcp_bus();
  const std::string deaf_address = listener(Kind::path);
  const std::string deaf_tcp = listener(Kind::tcp);
  const std::string deaf_then_bus = deaf_tcp + ";" + bus;
  const std::string refusing = "unix:path=" + (dir_ / "none").string();
  const fs::path runtime = dir_ / "runtime";
  fs::create_directory(runtime);
  struct Case {
    const char* what;
    const char* address;            // null: unset
    std::vector<std::string> says;  // what the line holds; empty: nothing said
    const char* after;              // null: unset
    bool kept_off;                  // accessibility off too
    bool real = false;              // needs dbus-daemon
  };
  // kept_off means the two accessibility variables end up unset; after is what
  // DBUS_SESSION_BUS_ADDRESS holds afterwards.
  const Case cases[] = {
      {"no bus: no autolaunch, nothing said", nullptr, {}, "disabled:", true},
      {"a deaf bus: said, and given up",
       deaf_address.c_str(),
       {deaf_address + " did not answer within a second; running without it"},
       "disabled:",
       true},
      {"a real bus: left as it is", bus.c_str(), {}, bus.c_str(), false, true},
      {"a real bus on tcp: left as it is", tcp_bus.c_str(), {}, tcp_bus.c_str(), false, true},
      {"a deaf entry before a real bus: left out, and said",
       deaf_then_bus.c_str(),
       {"at " + deaf_tcp + " did not answer within a second and is left out; going on with " + bus},
       bus.c_str(),
       false,
       true},
      {"a socket that refuses: said as such, and given up",
       refusing.c_str(),
       {"at " + refusing + " could not be connected to (No such file or directory); running without it"},
       "disabled:",
       true},
      {"disabled: nothing said", "disabled:", {}, "disabled:", true},
      {"an autolaunch the user wrote: the user's choice", "autolaunch:", {}, "autolaunch:", false},
      {"a program libdbus runs: run as given", "unixexec:path=/bin/true", {}, "unixexec:path=/bin/true", false},
      {"unreadable: said", "unix:path=%zz", {"unix:path=%zz cannot be read"}, "disabled:", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Real-bus cases need both daemons; the other cases still run without them.
    if (c.real && (bus.empty() || tcp_bus.empty())) continue;  // no dbus-daemon on this machine
    // Each ScopedEnv lasts one iteration, so each case starts from the environment as it was
    // before it.
    const test::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
    // An empty runtime folder, so an unset address finds no user's bus there.
    const test::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.c_str());
    const test::ScopedEnv always_on("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // Points at the deaf listener, so the check is whether the call unsets the variable, not
    // whether it reaches that bus.
    const test::ScopedEnv accessibility_bus("AT_SPI_BUS_ADDRESS", deaf_address.c_str());
    const int64_t start = now_ms();
    const std::string said = keep_off_a_silent_session_bus();
    // Every case must finish within two seconds, even those whose message says a bus did not
    // answer within a second.
    EXPECT_LT(now_ms() - start, 2000);
    EXPECT_EQ(said.empty(), c.says.empty()) << said;
    for (const std::string& part : c.says) EXPECT_NE(said.find(part), std::string::npos) << said;
    if (!said.empty()) {
      EXPECT_TRUE(said.starts_with("kelvorin: ")) << said;
      // The message must end with its only newline.
      EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
    const char* after = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_STREQ(after, c.after);
    EXPECT_EQ(std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") == nullptr, c.kept_off);
    EXPECT_EQ(std::getenv("AT_SPI_BUS_ADDRESS") == nullptr, c.kept_off);
  }
}

// Without an address libdbus takes the user's bus in the runtime folder: a socket there, not a link to
// one, of the user's own. Anything else has it autolaunch a bus, which we keep it from.
TEST_F(SessionBusTest, WithoutAnAddressTheUsersBusInTheRuntimeFolderIsJudgedAsLibdbusJudgesIt) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& bus)> make;  // what is at the runtime folder's "bus"
    const char* after;                              // null: unset, left to libdbus
    bool said;
    bool needs_root = false;  // to give a socket away
  };
  const fs::path elsewhere = dir_ / "elsewhere";
  // Kept outside listeners_ and destroyed at the end of the test; the symlink case points at it.
  Listener answering(Kind::path, elsewhere);
  answering.serve_one(answer_hello);
  const Case cases[] = {
      {"a socket of the user's that answers", [this](const fs::path& bus) { listener_at(bus, answer_hello); }, nullptr,
       false},
      {"a deaf socket of the user's", [this](const fs::path& bus) { listener_at(bus, nullptr); }, "disabled:", true},
      {"a link to a bus", [&](const fs::path& bus) { fs::create_symlink(elsewhere, bus); }, "disabled:", false},
      {"a socket of another user's",
       [this](const fs::path& bus) {
         listener_at(bus, answer_hello);
         // Changing a socket's owner needs root, hence needs_root and the skip when not running as
         // root.
         ASSERT_EQ(::chown(bus.c_str(), 65534, 65534), 0);
       },
       "disabled:", false, true},
      {"a plain file", [](const fs::path& bus) { std::ofstream(bus) << "bus"; }, "disabled:", false},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && ::geteuid() != 0) continue;
    // A fresh runtime folder for each case, so what one case leaves at "bus" cannot affect the
    // next.
    const fs::path runtime = dir_ / ("runtime" + std::to_string(made++));
    fs::create_directory(runtime);
    c.make(runtime / "bus");
    // A null value unsets the variable, so the walk falls back to the runtime folder's bus.
    const test::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
    const test::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.c_str());
    const std::string said = keep_off_a_silent_session_bus();
    EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), c.after);
    EXPECT_EQ(said.empty(), !c.said) << said;
    // When something is said, it must name the runtime folder's bus.
    if (c.said) { EXPECT_NE(said.find((runtime / "bus").string()), std::string::npos) << said; }
  }
}

}  // namespace
}  // namespace kv
