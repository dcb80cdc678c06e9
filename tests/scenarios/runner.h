// Runs scenario files: what a person does and sees, line by line, through the
// headless front end (the model with recording services).
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/controls.h"
#include "platform/services.h"

namespace kv::scenario {

struct Program {
  std::function<void()> define_layouts;  // once, before the first start
  std::function<void()> start;           // the program's start order
  // A driver of the real window: the desktop's clipboard instead of a recording one, and another
  // program offering a text on it (its primary selection when `primary`) for "paste", "clipboard"
  // and "primary" lines.
  std::shared_ptr<ClipboardService> desktop_clipboard = nullptr;
  std::function<void(bool primary, const std::string& text)> offer = nullptr;
};

struct Result {
  int passed = 0;
  int failed = 0;
  bool unreadable = false;  // a line the runner cannot read
  int exit_status() const { return unreadable ? 2 : failed > 0 ? 1 : 0; }
};

// `name` is used in messages; failures and the closing line go to `out`.
Result run(std::istream& in, const std::string& name, const Program& program, std::ostream& out);

// The same, a line at a time, for a driver that chooses each step from what it sees.
class Runner;
class Session {
 public:
  Session(const std::string& name, const Program& program, std::ostream& out);
  ~Session();
  bool feed(const std::string& line);  // false: a line it cannot read
  const Result& result() const;

 private:
  std::unique_ptr<Runner> runner_;
};

// The window's name as scenario files write it, and the window of such a name.
const char* window_name(int window);
std::optional<WindowId> window_named(const std::string& name);

}  // namespace kv::scenario
