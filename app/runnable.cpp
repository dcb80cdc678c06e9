#include <sys/stat.h>

#include "app/satellites.h"

namespace kv {

// A file that existed before keeps its old mode through a rewrite.
bool make_runnable(const Text& path) { return ::chmod(native_path(path).c_str(), 0755) == 0; }

}  // namespace kv
