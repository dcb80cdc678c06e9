// Texts of every character GBK holds, for the tests that paste them.
#pragma once

#include "platform/text.h"

namespace kv::test {

// Every character GBK holds, in its order.
inline const Text& every_gbk_character() {
  static const Text all = [] {
    Text t;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0x40; trail <= 0xFE; ++trail)
        if (Text c{static_cast<char>(lead), static_cast<char>(trail)}; is_valid_gbk(c) && !gbk_to_utf8(c).empty())
          t += c;
    return t;
  }();
  return all;
}

}  // namespace kv::test
