// Tests stand between write_new_file and the path it hands its filler: a test program linked with
// descriptor_path_seam.cpp has that file's descriptor_path in place of the program's.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace kv::test {

// Runs as the hidden folder is reached, with its descriptor and the path found under /proc (""
// without one); what it returns is handed over instead.
using DescriptorPathHook = std::function<std::string(int fd, const std::string& found)>;
void set_descriptor_path_hook(DescriptorPathHook hook);

class ScopedDescriptorPath {
 public:
  explicit ScopedDescriptorPath(DescriptorPathHook hook) { set_descriptor_path_hook(std::move(hook)); }
  ~ScopedDescriptorPath() { set_descriptor_path_hook(nullptr); }
  ScopedDescriptorPath(const ScopedDescriptorPath&) = delete;
  ScopedDescriptorPath& operator=(const ScopedDescriptorPath&) = delete;
};

}  // namespace kv::test
