// A shared library opened by the first call that needs it, so a start that
// never calls into it does not load it. Without the library every symbol is
// null and the caller reports a failure of its own.
#pragma once

#include <dlfcn.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>

namespace kv {

class LazyLibrary {
 public:
  // `opened` runs once, under the lock, when the library has just been opened.
  explicit LazyLibrary(std::string file_name, std::function<void(void*)> opened = {})
      : file_name_(std::move(file_name)), opened_(std::move(opened)) {}

  void* handle() {
    std::lock_guard guard(lock_);
    if (!tried_) {
      tried_ = true;
      handle_ = ::dlopen(file_name_.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle_ && opened_) opened_(handle_);
    }
    return handle_;
  }

  // The library's function `name`, typed as the declaration it stands in for:
  // symbol<decltype(f)>("f"); null when the library or the function is missing.
  template <typename Function>
  Function* symbol(const char* name) {
    return symbol<Function>(handle(), name);
  }

  // The same in a handle already open, for `opened`, which runs under the lock.
  template <typename Function>
  static Function* symbol(void* library, const char* name) {
    return library ? reinterpret_cast<Function*>(::dlsym(library, name)) : nullptr;
  }

  bool loaded() {
    std::lock_guard guard(lock_);
    return handle_ != nullptr;
  }

  // The next call opens this file instead; a library already open stays open, only no longer used.
  void open_instead(std::string file_name) {
    std::lock_guard guard(lock_);
    file_name_ = std::move(file_name);
    handle_ = nullptr;
    tried_ = false;
  }

 private:
  std::mutex lock_;
  std::string file_name_;
  std::function<void(void*)> opened_;
  void* handle_ = nullptr;
  bool tried_ = false;
};

}  // namespace kv
