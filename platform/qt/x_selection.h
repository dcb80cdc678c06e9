// The X clipboard and primary selection read on an X connection of our own, each read bounded as a
// whole: Qt waits 5 s for each answer it asks of the owner, and asks again at every paste.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's own name, which Qt hands out

namespace kv::qt {

class XSelectionReader {
 public:
  enum class Selection { clipboard, primary };
  struct Text {
    std::string bytes;
    bool latin1 = false;  // else UTF-8
  };
  // Whether the owning window belongs to this program's own window connection, which cannot
  // answer while its thread waits here.
  using Ours = std::function<bool(unsigned long window)>;

  // On the display `beside` is connected to (null: $DISPLAY); null when it does not open.
  static std::unique_ptr<XSelectionReader> open(_XDisplay* beside, Ours ours);
  ~XSelectionReader();
  XSelectionReader(const XSelectionReader&) = delete;
  XSelectionReader& operator=(const XSelectionReader&) = delete;

  // The text the owner hands over within `bound`; empty when there is none. An owner that let the
  // bound run out gives empty at once until the selection changes hands. None: the selection is ours.
  std::optional<Text> read(Selection selection, std::chrono::milliseconds bound);
  // For a watch on the connection: takes in the owner changes it has told.
  int descriptor() const;
  void take_notices();

 private:
  struct Impl;
  explicit XSelectionReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kv::qt
