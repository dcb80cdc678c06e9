// The C library's "C" locale for the calling thread while a CLocaleHere lives,
// whatever the process's locale: for formatting that must not follow the user's
// settings, nor a process locale that another thread may be changing.
#pragma once

#include <clocale>

namespace kv {

class CLocaleHere {
 public:
  // `categories`: LC_NUMERIC_MASK, LC_ALL_MASK...
  explicit CLocaleHere(int categories)
      : c_(newlocale(categories, "C", locale_t(0))), before_(c_ ? uselocale(c_) : locale_t(0)) {}
  ~CLocaleHere() {
    if (!c_) return;
    uselocale(before_);
    freelocale(c_);
  }
  CLocaleHere(const CLocaleHere&) = delete;
  CLocaleHere& operator=(const CLocaleHere&) = delete;

 private:
  locale_t c_;
  locale_t before_;
};

}  // namespace kv
