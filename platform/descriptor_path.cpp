// How a library that takes only paths reaches an opened folder. In a file of its own, so that a
// test can put its own in its place when it links.
#include <sys/stat.h>

#include <string>

#include "platform/services.h"

namespace kv {

std::string descriptor_path(int fd) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  struct stat through {};
  struct stat opened {};
  if (::stat(proc.c_str(), &through) == 0 && ::fstat(fd, &opened) == 0 && through.st_dev == opened.st_dev &&
      through.st_ino == opened.st_ino)
    return proc;
  return "";
}

}  // namespace kv
