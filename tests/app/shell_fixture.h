// Starts the whole program headless with recording services and its own
// program and settings folders.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "platform/model.h"
#include "platform/user.h"
#include "resources/resources.h"
#include "shell/program.h"

namespace kv::testing_shell {

inline WindowRef main_ref() { return window_ref(WindowId::main_window); }
inline WindowRef ref(WindowId w) { return window_ref(w); }

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A function-local static runs define_layouts once per test process, however many tests set
    // up.
    static const bool defined = (define_layouts(), true);
    (void)defined;
    char pattern[] = "/tmp/kv-shell-XXXXXX";
    // mkdtemp replaces XXXXXX in place with a unique suffix and creates the folder, so each test
    // gets its own root.
    root_ = mkdtemp(pattern);
    program_dir_ = root_ / "program";
    data_dir_ = root_ / "data";
    // The Tools folder exists from the start because the purlin button writes only into an
    // existing one.
    std::filesystem::create_directories(program_dir_ / "Tools");
    set_path_roots({program_dir_.string(), data_dir_.string()});
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing during tear-down.
    std::filesystem::remove_all(root_, ignored);
  }

  // GBK bytes, written as they are.
  void store_settings(const std::string& content) {
    std::filesystem::create_directories(data_dir_);
    std::ofstream(settings_path(), std::ios::binary) << content;
  }
  std::filesystem::path settings_path() const { return data_dir_ / ".qzvset.ini"; }

  // The program on recording services; `spreadsheet` stands in for Excel when given.
  void start(std::shared_ptr<SpreadsheetService> spreadsheet = nullptr) {
    // Each call makes fresh recording services, so a test that starts the program again sees only
    // the new run's sounds, launches and messages.
    sound = std::make_shared<RecordingSound>();
    processes = std::make_shared<RecordingProcesses>();
    messages = std::make_shared<RecordingMessages>();
    reset_model({.processes = processes,
                 .sound = sound,
                 .messages = messages,
                 .spreadsheet = std::move(spreadsheet),
                 .clipboard = nullptr});
    user::start(start_program);
  }

  std::filesystem::path root_, program_dir_, data_dir_;
  std::shared_ptr<RecordingSound> sound;
  std::shared_ptr<RecordingProcesses> processes;
  std::shared_ptr<RecordingMessages> messages;
};

inline bool shows(ControlRef c, const char* resource_name) {
  // Compares the control's current picture bytes with the named resource.
  return bytes_equal(get_control_picture(c), resource(resource_name));
}

}  // namespace kv::testing_shell
