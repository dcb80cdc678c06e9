// kelvorin: the program's entry. Starts Qt, the services and the model, runs
// the program's start-up, then the event loop until the program ends.
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <system_error>

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "app/main_window.h"
#include "platform/c_locale.h"
#include "platform/large_blocks.h"
#include "platform/model.h"
#include "platform/qt/front_end.h"
#include "platform/qt/paint.h"
#include "platform/session_bus.h"
#include "platform/spawn.h"
#include "resources/resources.h"
#include "summary/xlsx_spreadsheet.h"

namespace {

struct Prepared {
  kv::Model model;
  std::shared_ptr<const kv::Image> icon;  // decoded, and kept in the picture cache while held
};

// Builds the program's model while Qt connects to the display, and reads the pictures of the
// window that opens first, the window icon and the font configuration ahead of Qt asking for them.
// Qt sets the process's locale meanwhile: this thread keeps the C locale of its own.
Prepared prepare(kv::Services services) {
  const kv::CLocaleHere classic(LC_ALL_MASK);
  Prepared prepared{kv::new_model(kv::window_layouts(), std::move(services)),
                    kv::cached_picture(kv::resource("app.ico"))};
  kv::read_layout_pictures(prepared.model, kv::WindowId::main_window);
  kv::qt::load_font_configuration();
  return prepared;
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: programs started for the user get the environment as it was given, whatever we change
  // in ours below.
  kv::keep_environment_for_programs();
  // Before any thread and before Qt: it may change the environment.
  if (const std::string said = kv::keep_off_a_silent_session_bus(); !said.empty()) std::fputs(said.c_str(), stderr);
  // Divisions by zero and overflows give infinities and NaNs, never a trap.
  fedisableexcept(FE_ALL_EXCEPT);
  kv::give_large_blocks_back();
  if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  kv::qt::keep_glyphs_once();
  kv::set_path_roots(kv::path_roots());
  // The program's folder is the working folder, changed while no other thread runs: Qt's and
  // ours would resolve a relative path against either.
  std::error_code ignored;
  std::filesystem::current_path(kv::path_roots().program_dir, ignored);
  kv::use_built_in_pictures();
  kv::Services services{.processes = kv::make_process_service(),
                        .sound = kv::make_alsa_sound(),
                        .messages = kv::qt::make_message_box_service(),
                        .spreadsheet = kv::make_xlsx_spreadsheet(),
                        .clipboard = kv::qt::make_clipboard_service()};
  std::future<Prepared> preparing = std::async(std::launch::async, prepare, std::move(services));

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);  // the model decides when the program ends

  Prepared prepared = preparing.get();
  if (kv::has_resource("app.ico"))
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(kv::qt::image_of(kv::resource("app.ico")))));
  prepared.icon.reset();  // the window icon keeps its own pixels
  kv::install_model(std::move(prepared.model));
  return kv::qt::run_program(kv::start_program);
}
