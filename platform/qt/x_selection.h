// The X clipboard and primary selection read on an X connection of our own: Qt waits 5 s for each
// answer it asks of the owner, asks again at every paste, and holds all it is handed. Here a read
// gives up only on an owner's silence, and past a bound on what it hands over.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services.h"

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's own name, which Qt hands out

namespace kv::qt {

class XSelectionReader {
 public:
  enum class Selection { clipboard, primary };
  struct Text {
    std::string bytes{};
    bool latin1 = false;  // else UTF-8
    ClipboardText::Failure failure = ClipboardText::none;
  };
  struct Limits {
    std::chrono::milliseconds silence;     // the longest wait for each answer and each piece of one
    std::size_t most;                      // the most bytes taken, as the owner sends them
    std::chrono::milliseconds remembered;  // how long an owner that answered nothing is not asked
  };
  // Whether the owning window belongs to this program's own window connection, which cannot
  // answer while its thread waits here.
  using Ours = std::function<bool(unsigned long window)>;

  // On the display `beside` is connected to (null: $DISPLAY); null when it does not open.
  static std::unique_ptr<XSelectionReader> open(_XDisplay* beside, Ours ours);
  ~XSelectionReader();
  XSelectionReader(const XSelectionReader&) = delete;
  XSelectionReader& operator=(const XSelectionReader&) = delete;

  // The text the owner hands over, however long it takes while it keeps sending; empty when there
  // is none, with the failure when the owner went silent, had too much, or changed what it hands
  // over while it was read. An owner that answered nothing at all to a request gives no_answer at
  // once until the selection changes hands or `remembered` has passed. None: the selection is ours.
  std::optional<Text> read(Selection selection, Limits limits);
  // For a watch on the connection: takes in the owner changes it has told.
  int descriptor() const;
  void take_notices();

 private:
  struct Impl;
  explicit XSelectionReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kv::qt
