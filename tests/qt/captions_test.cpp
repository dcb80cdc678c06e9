// Every caption of every page and window stays whole as the window paints it: nothing drawn beneath
// a label crosses its text, nothing drawn over it covers it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/qt/paint.h"
#include "tests/app/shell_fixture.h"
#include "tests/qt/offscreen_app.h"
#include "tests/qt/probes.h"

namespace kv {
namespace {

using testing_shell::ShellTest;

QImage blank(int window) {
  const WindowState& ws = window_state(window);
  QImage img(std::max(1, ws.width), std::max(1, ws.height), QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

QImage painted(int window) {
  QImage img = blank(window);
  QPainter p(&img);
  qt::paint_window(p, window);
  return img;
}

// The window's background and its controls drawn up to `last`, as paint_window draws them; the
// control alone on a blank window when `alone`.
QImage painted_up_to(ControlRef last, const std::vector<int>& order, bool alone = false) {
  QImage img = blank(last.window);
  QPainter p(&img);
  if (!alone) {
    p.fillRect(img.rect(), qt::color_of(window_spec(last.window).back));
    for (auto i = order.begin(); *i != last.control; ++i)
      if (ControlRef c{last.window, *i}; is_shown(c)) qt::paint_control(p, c);
  }
  qt::paint_control(p, last);
  return img;
}

bool draws_a_box(Kind k) {
  return k == Kind::EditBox || k == Kind::ComboBox || k == Kind::ListBox || k == Kind::ListView || k == Kind::Grid ||
         k == Kind::RichText;
}

// The shown controls drawn after the control, of the kinds asked for, where they show.
QRegion drawn_over(ControlRef c, const std::vector<int>& order, bool (*kind)(Kind)) {
  QRegion over;
  for (auto i = std::find(order.begin(), order.end(), c.control) + 1; i < order.end(); ++i)
    if (ControlRef k{c.window, *i}; kind(kind_of(k)) && is_shown(k)) over += qt::to_qrect(clip_rect(k));
  return over;
}

// The pixels a label's text touches: those its text colour changes.
QRegion text_of(ControlRef c, const std::vector<int>& order) {
  const ColorValue fore = control_state(c)->fore;
  set_text_color(c, 0x0000FF);
  const QImage red = painted_up_to(c, order, true);
  set_text_color(c, 0xFF0000);
  const QImage blue = painted_up_to(c, order, true);
  set_text_color(c, fore);
  QRegion text;
  const QRect r = qt::to_qrect(clip_rect(c)) & red.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (red.pixel(x, y) != blue.pixel(x, y)) text += QRect(x, y, 1, 1);
  return text;
}

// The pixels of the whole window that a label's text colour changes: where its text shows.
QRegion shown_text_of(ControlRef c) {
  const ColorValue fore = control_state(c)->fore;
  set_text_color(c, 0x0000FF);
  const QImage red = painted(c.window);
  set_text_color(c, 0xFF0000);
  const QImage blue = painted(c.window);
  set_text_color(c, fore);
  QRegion text;
  for (int y = 0; y < red.height(); ++y)
    for (int x = 0; x < red.width(); ++x)
      if (red.pixel(x, y) != blue.pixel(x, y)) text += QRect(x, y, 1, 1);
  return text;
}

int differing(const QImage& a, const QImage& b, const QRegion& where) {
  int n = 0;
  for (const QRect& r : where)
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// The labels of a window whose text is crossed by what lies beneath (a label is opaque: it shows
// as it does alone) or covered by what is drawn over it. A label the layout stacks over another
// covers it by design, and a transparent label wholly beneath a box is hidden by it, as on the desktop.
std::vector<std::string> crossed_captions(int window) {
  const QImage whole = painted(window);
  const std::vector<int> order = drawing_order(window);
  std::vector<std::string> crossed;
  for (int i : order) {
    ControlRef c{window, i};
    const Kind kind = kind_of(c);
    if ((kind != Kind::Label && kind != Kind::TransparentLabel) || !is_shown(c) || get_control_text(c).empty())
      continue;
    const QRegion text = text_of(c, order) - drawn_over(c, order, [](Kind k) { return k == Kind::Label; });
    if (text.isEmpty()) continue;
    const QImage up_to = painted_up_to(c, order);
    const int beneath = kind == Kind::Label ? differing(up_to, painted_up_to(c, order, true), text) : 0;
    const int over = differing(whole, up_to, text);
    if (kind == Kind::TransparentLabel && drawn_over(c, order, draws_a_box).contains(text.boundingRect())) continue;
    if (beneath == 0 && over == 0) continue;
    crossed.push_back(gbk_to_utf8(element_spec(c).name) + " \"" + gbk_to_utf8(get_control_text(c)) +
                      "\": " + std::to_string(beneath) + " pixels crossed from beneath, " + std::to_string(over) +
                      " covered, of " + std::to_string(text.boundingRect().width()) + " x " +
                      std::to_string(text.boundingRect().height()));
  }
  return crossed;
}

class Captions : public ShellTest {
 protected:
  void SetUp() override {
    test::ensure_offscreen_application();
    ShellTest::SetUp();
    start();
  }
  // The element, or where it is hidden its copy that shows.
  ControlRef main(const char* utf8_name) {
    ControlRef c = find_control(WindowId::main_window, utf8_to_gbk(utf8_name));
    for (int i = 0; i < control_count(c.window) && !is_shown(c); ++i)
      if (ControlRef k{c.window, i}; control_state(k)->source == control_state(c)->source && is_shown(k)) return k;
    return c;
  }
  // What a person sees now, in every shown window.
  void check(const std::string& where) {
    for (int w = 0; w < window_count; ++w) {
      if (!is_loaded(static_cast<WindowId>(w)) || !is_visible(window_ref(static_cast<WindowId>(w)))) continue;
      SCOPED_TRACE(where + ", window " + std::to_string(w));
      std::vector<std::string> crossed = crossed_captions(w);
      EXPECT_TRUE(crossed.empty()) << ::testing::PrintToString(crossed);
    }
  }
};

TEST_F(Captions, EveryPageAndWindowShowsItsCaptionsWhole) {
  for (int page = 0; page < 8; ++page) {
    user::choose_tab(main("选择夹1"), page);
    check("page " + std::to_string(page));
  }
  // Page 单位: each group of quantities, and the angle hint, which stays shown when the group changes.
  user::choose_tab(main("选择夹1"), 6);
  for (const char* group : {"标签_生活", "标签_科学", "标签_其它", "标签_基本"}) {
    user::click(main(group));
    check(group);
  }
  user::click(main("标签_其它"));
  user::pick(main("组合框_单位"), 6);
  check("the angle hint");
  user::click(main("标签_基本"));
  check("the angle hint on group 基本");
  user::click(main("标签_生活"));
  user::click(main("标签_体积"));
  user::click(main("按钮_尺码换算公式"));
  check("the size formulas");

  user::choose_tab(main("选择夹1"), 7);
  user::pick(main("组合框_地区"), 0);
  user::pick(main("列表框_区域"), 0);
  user::click(main("按钮_抗震等级1"));
  user::click(main("按钮_钢构高宽比"));
  check("the seismic grades and height ratios");

  user::choose_tab(main("选择夹1"), 1);
  user::pick(main("组合框_型号"), 1);
  user::pick(main("组合框_规格"), 1);
  user::press(main("图片框_轨道"));
  user::release(main("图片框_轨道"));
  user::pick(main("组合框_型号"), 1);
  user::pick(main("组合框_规格"), 1);
  user::click(main("标签14"));
  check("the rail details");

  user::choose_tab(main("选择夹1"), 0);
  user::press(main("标签1"));
  check("the side panel");
  user::press(main("标签1"));
  user::click(main("按钮_工具"));
  user::click(main("按钮_其它"));
  check("help and tools");
  user::click(find_control(WindowId::tools_window, utf8_to_gbk("按钮1_返回")));
  user::click(main("按钮_设置"));
  check("the themes");
}

// The 度分秒 hint lies over the conversion grid's empty rows, where its layout places it to be read:
// every pixel of its text shows in the painted window.
TEST_F(Captions, TheAngleHintShowsWholeOverTheConversionGrid) {
  user::choose_tab(main("选择夹1"), 6);
  user::click(main("标签_其它"));
  user::pick(main("组合框_单位"), 6);
  const ControlRef hint = main("透明标签_度分秒说明");
  ASSERT_TRUE(is_shown(hint));
  ASSERT_TRUE(intersection(clip_rect(hint), clip_rect(main("高级表格_换算"))).width > 0);
  const QRegion text = text_of(hint, drawing_order(hint.window));
  ASSERT_GT(text.boundingRect().width(), 200);
  EXPECT_EQ(shown_text_of(hint), text);
}

}  // namespace
}  // namespace kv
