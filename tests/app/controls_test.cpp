// The control headers against the layouts: a declared name that no layout has would fail only
// when a handler first touches it. Every header is included here too, so that a name declared in
// two of them in one namespace stops the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "app/main_window.h"
#include "app/satellite_controls.h"
#include "app/theme_controls.h"
#include "calculator/material_controls.h"
#include "catalogue/catalogue_controls.h"
#include "fabrication/bolt_controls.h"
#include "fabrication/cnc_controls.h"
#include "platform/text.h"
#include "regional/regional_controls.h"
#include "shell/shell_controls.h"
#include "summary/summary_controls.h"
#include "tests/scenarios/runner.h"
#include "units/units_controls.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

struct Declaration {
  std::string header;
  std::string window;
  std::string name;  // as written, UTF-8
};

// KV_CONTROL lines of every <folder>/*_controls.h of the source tree.
std::vector<Declaration> declarations() {
  const std::regex declaration(R"(KV_CONTROL\((\w+), ([^)\s]+)\))");
  std::vector<Declaration> found;
  for (const fs::directory_entry& folder : fs::directory_iterator(KV_SOURCE_DIR)) {
    if (!folder.is_directory()) continue;
    for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
      const std::string header = folder.path().filename().string() + "/" + file.path().filename().string();
      if (!header.ends_with("_controls.h")) continue;
      std::ifstream in(file.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string s = text.str();
      for (std::sregex_iterator m(s.begin(), s.end(), declaration), end; m != end; ++m)
        found.push_back({header, (*m)[1].str(), (*m)[2].str()});
    }
  }
  return found;
}

bool in_layout(WindowId window, const Text& name) {
  for (const ElementSpec& e : window_spec(static_cast<int>(window)).elements)
    if (name == e.name) return true;
  return false;
}

TEST(ControlHeaders, EveryDeclaredControlIsNamedInItsWindowsLayout) {
  define_layouts();
  const std::vector<Declaration> declared = declarations();
  std::set<std::string> headers;
  for (const Declaration& d : declared) headers.insert(d.header);
  EXPECT_EQ(headers.size(), 10u);  // one per page and shell part, each included above
  std::set<std::pair<std::string, std::string>> seen;
  for (const Declaration& d : declared) {
    SCOPED_TRACE(d.header + ": " + d.window + ", " + d.name);
    const auto window = scenario::window_named(d.window);
    ASSERT_TRUE(window);
    EXPECT_TRUE(in_layout(*window, utf8_to_gbk(d.name)));
    EXPECT_TRUE(seen.emplace(d.window, d.name).second) << "declared twice";
  }
}

}  // namespace
}  // namespace kv
