#include "platform/session_bus.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/scoped_env.h"

extern char** environ;

namespace kv {
namespace {

namespace fs = std::filesystem;

int64_t now_ms() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// A listening socket at a path in a folder of the test's own.
class Listener {
 public:
  explicit Listener(const fs::path& path) : path_(path.string()) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path_.c_str(), sizeof a.sun_path - 1);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd_, 4), 0);
  }
  ~Listener() {
    if (server_.joinable()) server_.join();
    ::close(fd_);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Serves one connection with `serve` on a thread this object joins.
  void serve_one(std::function<void(int)> serve) {
    server_ = std::thread([this, serve = std::move(serve)] {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      serve(client);
      ::close(client);
    });
  }
  std::string address() const { return "unix:path=" + path_; }

 private:
  std::string path_;
  int fd_ = -1;
  std::thread server_;
};

// Reads until the client ends the connection.
void drain(int client) {
  char buffer[256];
  while (::recv(client, buffer, sizeof buffer, 0) > 0) {}
}

// Takes the authentication but keeps quiet at Hello.
void accept_auth_only(int client) {
  std::string got;
  char buffer[256];
  while (got.find("\r\n") == std::string::npos) {
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    got.append(buffer, static_cast<size_t>(n));
  }
  const char ok[] = "OK 0123456789abcdef0123456789abcdef\r\n";
  ASSERT_GT(::send(client, ok, sizeof ok - 1, MSG_NOSIGNAL), 0);
  drain(client);
}

class SessionBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/kv-bus-test.XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    if (daemon_ > 0) {
      ::kill(daemon_, SIGTERM);
      ::waitpid(daemon_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }
  // A real dbus-daemon at dir_/bus; "" when there is none on this machine.
  std::string real_bus() {
    const char* path = "/usr/bin/dbus-daemon";
    if (::access(path, X_OK) != 0) return "";
    const std::string socket = (dir_ / "bus").string();
    std::string listen = "--address=unix:path=" + socket;
    char* argv[] = {const_cast<char*>(path),
                    const_cast<char*>("--session"),
                    const_cast<char*>("--nofork"),
                    const_cast<char*>("--nopidfile"),
                    listen.data(),
                    nullptr};
    if (::posix_spawn(&daemon_, path, nullptr, nullptr, argv, environ) != 0) return "";
    for (int i = 0; i < 300 && !fs::is_socket(socket); ++i) ::usleep(10000);
    return "unix:path=" + socket;
  }

  fs::path dir_;
  pid_t daemon_ = -1;
};

TEST_F(SessionBusTest, ABusThatDoesNotAnswerHelloIsGivenUpWithinTheLimit) {
  struct Case {
    const char* what;
    std::function<void(int)> serve;  // null: connections wait in the backlog, never accepted
  };
  const Case cases[] = {
      {"never accepted nor answered", nullptr},
      {"closed at once", [](int) {}},
      {"authenticates, then silent", accept_auth_only},
      {"reads forever, says nothing", drain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = dir_ / "deaf";
    Listener deaf(path);
    if (c.serve) deaf.serve_one(c.serve);
    const int64_t start = now_ms();
    EXPECT_FALSE(session_bus_answers(deaf.address(), 300));
    const int64_t took = now_ms() - start;
    EXPECT_LT(took, 1300);
    fs::remove(path);
  }
}

TEST_F(SessionBusTest, AddressesThatNameNoUsableSocketAreNotAnswers) {
  for (const std::string& address :
       std::initializer_list<std::string>{"", "disabled:", "tcp:host=127.0.0.1,port=1",
                                          "unix:path=" + (dir_ / "none").string(), "unix:path=%zz", "garbage"}) {
    SCOPED_TRACE(address);
    EXPECT_FALSE(session_bus_answers(address, 300));
  }
}

TEST_F(SessionBusTest, ARealBusAnswersAlsoAfterAnEntryThatDoesNot) {
  const std::string bus = real_bus();
  if (bus.empty()) GTEST_SKIP() << "no dbus-daemon";
  EXPECT_TRUE(session_bus_answers(bus, 5000));
  EXPECT_TRUE(session_bus_answers("unix:path=" + (dir_ / "none").string() + ";" + bus, 5000));
  // An escaped path reads back as the same socket.
  std::string escaped = bus;
  escaped.replace(escaped.rfind("/bus"), 4, "/%62us");
  EXPECT_TRUE(session_bus_answers(escaped, 5000));
}

TEST_F(SessionBusTest, WithoutAnAnsweringBusQtIsKeptOffItAndNoBusIsStarted) {
  const std::string bus = real_bus();
  Listener deaf(dir_ / "deaf");
  const fs::path runtime = dir_ / "runtime";
  fs::create_directory(runtime);
  struct Case {
    const char* what;
    const char* address;  // null: unset
    bool says;
    const char* after;  // null: unset
    bool kept_off;      // accessibility off too
  };
  const std::string deaf_address = deaf.address();
  const Case cases[] = {
      {"no bus: no autolaunch, nothing said", nullptr, false, "disabled:", true},
      {"a deaf bus: said, and given up", deaf_address.c_str(), true, "disabled:", true},
      {"a real bus: left as it is", bus.c_str(), false, bus.c_str(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.address && !*c.address) continue;  // no dbus-daemon on this machine
    const test::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
    const test::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.c_str());
    const test::ScopedEnv always_on("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const test::ScopedEnv accessibility_bus("AT_SPI_BUS_ADDRESS", deaf_address.c_str());
    const int64_t start = now_ms();
    const std::string said = keep_off_a_silent_session_bus();
    EXPECT_LT(now_ms() - start, 2000);
    EXPECT_EQ(!said.empty(), c.says) << said;
    if (c.says) { EXPECT_NE(said.find(deaf_address), std::string::npos) << said; }
    const char* after = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_STREQ(after, c.after);
    EXPECT_EQ(std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") == nullptr, c.kept_off);
    EXPECT_EQ(std::getenv("AT_SPI_BUS_ADDRESS") == nullptr, c.kept_off);
  }
}

TEST_F(SessionBusTest, WithoutAnAddressTheUsersBusInTheRuntimeFolderIsAsked) {
  const fs::path runtime = dir_ / "runtime";
  fs::create_directory(runtime);
  Listener deaf(runtime / "bus");
  const test::ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
  const test::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.c_str());
  const std::string said = keep_off_a_silent_session_bus();
  EXPECT_NE(said.find((runtime / "bus").string()), std::string::npos) << said;
  EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
}

}  // namespace
}  // namespace kv
