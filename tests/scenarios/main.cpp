// kelvorin-scenario FILE...: runs scenario files against the program, headless.
#include <fstream>
#include <iostream>

#include "app/main_window.h"
#include "tests/scenarios/runner.h"

// Run with no file names: print the usage and exit with status 2.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: kelvorin-scenario FILE...\n";
    return 2;
  }
  // One Program, made of its layout definitions and its start function, serves every file; each
  // file still gets its own runner.
  kv::scenario::Program program{kv::define_layouts, kv::start_program};
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i]);
    if (!in) {
      // A file that cannot be opened ends the whole run at once with status 2, and later files are
      // not run.
      std::cerr << argv[i] << ": cannot open\n";
      return 2;
    }
    // The run's status is the largest exit status of any file.
    status = std::max(status, kv::scenario::run(in, argv[i], program, std::cout).exit_status());
  }
  return status;
}
