// Services the window model reaches outside itself. Each has a real Linux
// implementation and, where tests need to observe it, a recording fake.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace kv {

// A decoded picture: 32-bit BGRA rows, top to bottom, premultiplied: no.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;
  bool opaque = false;  // every alpha is 255: painted without blending
  bool empty() const { return width == 0 || height == 0; }
};

// PNG (libpng), JPEG (libjpeg), BMP and ICO (largest image) by their signature.
// A corrupt or unknown picture gives an empty image, never a crash.
Image decode_picture(const ByteBlock& bytes);

// What a place of width x height shows of a picture, so that no more of it is decoded or kept.
struct PictureView {
  enum Fit : std::uint8_t {
    whole,      // all of it at its own size
    clipped,    // at its own size from the place's top-left corner: what falls outside is not shown
    stretched,  // stretched over the place
    fitted,     // centred, shrunk to fit with its proportions kept when bigger either way
  };
  Fit fit = whole;
  int width = 0, height = 0;
  bool operator==(const PictureView&) const = default;
};
// Only what the place shows: a clipped picture is decoded to the part inside the place (a PNG's
// rows below it are not even inflated); a stretched one bigger than the place both ways, or a
// fitted one bigger either way, is shrunk to the size shown, each pixel the average of those that
// fall on it (a PNG as its rows are decoded, never held at its own size).
Image decode_picture(const ByteBlock& bytes, PictureView view);
// For a picture stretched over width x height.
Image decode_picture(const ByteBlock& bytes, int width, int height);

// Decoded pictures by their bytes and the view asked for; two threads may ask at once. What it
// hands out is shared: a picture lives as long as anyone holds it (the windows showing it), and is
// handed out again, not decoded again, while it does. Bytes whose hashes match are told apart by a
// second digest of their own and their size; the cache keeps no copy of them.
class PictureCache {
 public:
  using Hash = std::size_t (*)(const ByteBlock& bytes);
  explicit PictureCache(Hash hash = nullptr);  // nullptr: std::hash of the bytes
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;
  std::shared_ptr<const Image> get(const ByteBlock& bytes, PictureView view = {});
  std::uint64_t decodes() const;  // pictures decoded so far

 private:
  struct State;
  std::unique_ptr<State> state_;
};
// The one painting uses.
PictureCache& picture_cache();
std::shared_ptr<const Image> cached_picture(const ByteBlock& bytes, PictureView view = {});

// Windows INI semantics on GBK bytes: sections and keys compare without case,
// values are kept byte for byte. A missing file, or anything but a plain file
// (a FIFO, a folder), reads as "no value". A file over 1 MiB, or one that grows
// past it while it is read, is damaged (said on stderr): a read takes no more of it
// and gives no value, a write replaces it. A write rewrites only its own line and
// keeps every other byte and the file's mode, unless that would take the file past
// 1 MiB: then only the sections and entries stay, and if even they are too many,
// only the one written. It lands on the file a symbolic link names, and only where
// the file and each link to it belong to the user the program runs as and the owner
// may write it; a new file is made only in a folder of that user. The program's own
// data folder is made by its first write. A write that cannot be done says why on
// stderr, naming the file.
Text ini_read(const Text& path, const Text& section, const Text& key, const Text& default_value = "");
void ini_write(const Text& path, const Text& section, const Text& key, const Text& value);

// Where the system's Windows paths live on this machine. Tests point the
// folders elsewhere; the program fills them from the executable and XDG.
struct PathRoots {
  std::string program_dir;   // UTF-8, no trailing slash
  std::string program_data;  // stands in for C:\ProgramData
};
void set_path_roots(PathRoots roots);
const PathRoots& path_roots();
// The user's home folder: $HOME, else the password database's; none when neither knows it.
std::optional<std::string> home_folder();
// "C:\ProgramData\x.ini" or program_directory() + "\Tools\y" -> native UTF-8 path.
std::string native_path(const Text& windows_path);

Text program_directory();
// Writes a new file beside `path` and renames it over `path`: a link there is
// replaced, never followed, and a program started from the old file keeps it.
// A failed write leaves `path` as it was.
bool replace_file_bytes(const Text& path, const ByteBlock& bytes, bool runnable);
// The same inside the opened folder `dir`, the new file written by `fill` and given `mode`
// (none: the default mode less the umask); it reaches the disk before the rename. False with
// errno saying why when it does not take the name.
bool replace_file_at(int dir, const std::string& name, std::optional<unsigned> mode,
                     const std::function<bool(int fd)>& fill);
// A new file in the opened folder `dir`, hidden, named after `name` and a number
// nobody can guess, which `made` receives; made exclusively, links never followed.
// -1 when none can be made, errno saying why.
int create_fresh_file(int dir, const std::string& name, unsigned mode, std::string& made);
// A new folder in `dir` that only this user may enter (0700), hidden and named as
// create_fresh_file names files, opened; -1 when none can be made, errno saying why.
int create_fresh_folder(int dir, const std::string& name, std::string& made);
// Removes from `dir` what create_fresh_file and create_fresh_folder made, of this user,
// older than a day: what a killed program left. No link is followed.
void remove_stale_fresh_entries(int dir);
// What write_new_file did: the name the file took, or why there is none.
struct NewFile {
  enum Failure : std::uint8_t {
    none,
    hidden_folder,   // the hidden folder could not be made (error)
    unreachable,     // no path reaches the hidden folder by its descriptor (no /proc)
    fill,            // the filler failed
    unfinished,      // what the filler left is not a plain file of ours, or did not reach the disk (error)
    naming,          // the file could not take a name (error; 0 when every name was taken)
    no_second_name,  // the file system neither renames without replacing nor makes a second name
  };
  std::string name{};  // in the folder; "" when none was written
  Failure failure = none;
  int error = 0;
};
// Writes a new file whole into the opened folder `dir` under the first of base + extension,
// base-2 + extension, ... that nothing has, never replacing what is there, even what appears
// meanwhile. `fill` writes the file at the path it is given, inside a hidden folder only this
// user may enter, reached through that folder's descriptor: nothing done to the names on the way
// can lead it elsewhere, and without such a path nothing is written. The file reaches the disk
// before it takes its name; a failure leaves nothing, the hidden folder neither. What a killed
// write left a day ago or more is swept first.
NewFile write_new_file(int dir, const std::string& base, const std::string& extension,
                       const std::function<bool(const std::string& path)>& fill);
// The path under /proc by which a library that takes only paths reaches the opened folder `fd`,
// checked to be that folder; "" when there is none.
std::string descriptor_path(int fd);
// Writes all of `data` to `fd`, through interrupted and short writes.
bool write_all(int fd, std::string_view data);

// A folder the program writes in, opened, the folders missing on the way made (mode
// 0700): each only inside a folder of the user the program runs as, and never the
// home folder or one above it. On failure fd is -1 and error an errno;
// dangling_link tells a link on the way that points nowhere. With `private_way`,
// a folder or a link on the way that belongs to another user (root aside), or a
// folder that others may write in without the sticky bit, is refused too, its
// path in `shared`.
struct OwnFolder {
  int fd = -1;
  int error = 0;
  bool dangling_link = false;
  std::string shared{};
};
OwnFolder open_own_folder(const std::string& path, bool private_way = false);

class ProcessService {
 public:
  virtual ~ProcessService() = default;
  // Starts the program without waiting; no shell, the path is one argument.
  virtual bool launch(const std::string& native_path) = 0;
};

class SoundService {
 public:
  virtual ~SoundService() = default;
  virtual void play(const ByteBlock& wav) = 0;  // stops the one playing first
  virtual void stop() = 0;
};

class MessageService {
 public:
  virtual ~MessageService() = default;
  virtual void show(const Text& text, const Text& caption) = 0;  // returns once closed
  // The same once the input a person gave before now has reached the model, which calls it at the end
  // of an action: keys typed while the window was held up wait in the display's queue meanwhile. At
  // once where no input can be on its way.
  virtual void show_after_input(const Text& text, const Text& caption) { show(text, caption); }
};

// Excel automation, reduced to what the export does with it.
class SpreadsheetService {
 public:
  virtual ~SpreadsheetService() = default;
  // Once the program is up: finds ahead, off the window's thread, what a start needs.
  virtual void prepare() {}
  virtual bool start() = 0;
  virtual void set_caption(const Text& caption) = 0;
  virtual void set_visible(bool visible) = 0;
  virtual void new_workbook() = 0;
  virtual void set_sheet(int index) = 0;
  virtual void select_range(const Text& from, const Text& to) = 0;
  virtual void set_value(const Text& value) = 0;
  virtual void release_workbook() = 0;
  virtual void release() = 0;
};

// What a read of the clipboard or the primary selection gave: its text, or why another program's
// text did not come. An owner that refuses, or holds no text, is no failure: the text is empty.
struct ClipboardText {
  enum Failure : std::uint8_t {
    none,
    no_answer,       // the owner answered nothing within 5 s, at this read or at one shortly before
    stopped_midway,  // the owner went silent for 5 s in the middle of handing it over, or changed it meanwhile
    too_long,        // the owner had more than the service's most() bytes to hand over
  };
  std::string utf8{};
  Failure failure = none;
};

// The most bytes of another program's text a paste takes.
inline constexpr std::size_t clipboard_most = std::size_t{64} << 20;

// The desktop clipboard, which holds UTF-8 text, and the X primary selection beside it: the text
// last selected in any program, which a middle click pastes.
class ClipboardService {
 public:
  virtual ~ClipboardService() = default;
  virtual void set_text(const std::string& utf8) = 0;
  virtual ClipboardText text() = 0;  // empty when it holds no text
  virtual void set_primary(const std::string& utf8) = 0;
  virtual ClipboardText primary() = 0;   // empty when nothing is selected anywhere
  virtual std::size_t most() const = 0;  // the most bytes a read takes of another program
};

struct Services {
  std::shared_ptr<ProcessService> processes{};
  std::shared_ptr<SoundService> sound{};
  std::shared_ptr<MessageService> messages{};
  std::shared_ptr<SpreadsheetService> spreadsheet{};
  std::shared_ptr<ClipboardService> clipboard{};
};

// Recording fakes for the headless front end and tests.
struct RecordingProcesses : ProcessService {
  std::vector<std::string> launched;
  bool launch(const std::string& path) override {
    launched.push_back(path);
    return true;
  }
};
struct RecordingSound : SoundService {
  std::vector<ByteBlock> played;
  int stops = 0;
  bool playing = false;
  void play(const ByteBlock& wav) override {
    played.push_back(wav);
    playing = true;
  }
  void stop() override {
    ++stops;
    playing = false;
  }
};
struct RecordingMessages : MessageService {
  std::vector<std::pair<Text, Text>> shown;
  std::size_t after_input = 0;  // of them, asked to wait for the input before them
  void show(const Text& text, const Text& caption) override { shown.emplace_back(text, caption); }
  void show_after_input(const Text& text, const Text& caption) override {
    ++after_input;
    show(text, caption);
  }
};

struct RecordingClipboard : ClipboardService {
  std::string content;
  int writes = 0;
  std::string selected;  // the primary selection
  // An owner of both that fails every read of either this way, handing over nothing.
  ClipboardText::Failure failure = ClipboardText::none;
  std::size_t bound = clipboard_most;
  void set_text(const std::string& utf8) override {
    content = utf8;
    ++writes;
  }
  int reads = 0;  // of either
  ClipboardText text() override { return read(content); }
  void set_primary(const std::string& utf8) override { selected = utf8; }
  ClipboardText primary() override { return read(selected); }
  std::size_t most() const override { return bound; }

 private:
  ClipboardText read(const std::string& held) {
    ++reads;
    if (failure != ClipboardText::none) return {.failure = failure};
    return {.utf8 = held};
  }
};

// Real ones.
std::shared_ptr<ProcessService> make_process_service();
std::shared_ptr<SoundService> make_alsa_sound();  // silence when no device

}  // namespace kv
