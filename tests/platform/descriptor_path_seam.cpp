// descriptor_path as the program has it, and a hook that a test may put after it. Linked into a
// test program, this definition is taken and the program's own is never pulled from its library.
#include "tests/platform/descriptor_path_seam.h"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "platform/services.h"

namespace kv {
namespace {

test::DescriptorPathHook& hook() {
  static test::DescriptorPathHook installed;
  return installed;
}

}  // namespace

void test::set_descriptor_path_hook(DescriptorPathHook replacement) { hook() = std::move(replacement); }

std::string descriptor_path(int fd) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  struct stat through {};
  struct stat opened {};
  const bool same = ::stat(proc.c_str(), &through) == 0 && ::fstat(fd, &opened) == 0 &&
                    through.st_dev == opened.st_dev && through.st_ino == opened.st_ino;
  const std::string found = same ? proc : "";
  return hook() ? hook()(fd, found) : found;
}

}  // namespace kv
