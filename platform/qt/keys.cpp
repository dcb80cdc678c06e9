/*
 * Maps Qt key codes to the virtual-key codes of platform/keys.h. Letters, digits and F1 to F12 map
 * by their offset from the first key of their run. Keypad operators get codes of their own only
 * when Qt flags the key as from the keypad. Named keys and unshifted punctuation come from one
 * switch. Any other key falls to the shifted-symbol table, and a key in neither gives vk::none.
 */
#include "platform/qt/keys.h"

#include <Qt>

#include "platform/keys.h"

namespace kv::qt {

namespace {

// Shifted symbols of a US keyboard, by the key that carries them.
int shifted_symbol_key(int qt_key) {
  // Qt reports the symbol a shifted key typed, not the key; returning the key that carries it
  // makes Shift+1 arrive as vk::digit_1, with Shift reported apart in the held keys.
  switch (qt_key) {
    case Qt::Key_Exclam: return vk::digit_1;
    case Qt::Key_At: return vk::digit_2;
    case Qt::Key_NumberSign: return vk::digit_3;
    case Qt::Key_Dollar: return vk::digit_4;
    case Qt::Key_Percent: return vk::digit_5;
    case Qt::Key_AsciiCircum: return vk::digit_6;
    case Qt::Key_Ampersand: return vk::digit_7;
    case Qt::Key_Asterisk: return vk::digit_8;
    case Qt::Key_ParenLeft: return vk::digit_9;
    case Qt::Key_ParenRight: return vk::digit_0;
    case Qt::Key_Underscore: return vk::minus;
    case Qt::Key_Plus: return vk::equals;
    case Qt::Key_BraceLeft: return vk::left_bracket;
    case Qt::Key_BraceRight: return vk::right_bracket;
    case Qt::Key_Bar: return vk::backslash;
    case Qt::Key_Colon: return vk::semicolon;
    case Qt::Key_QuoteDbl: return vk::quote;
    case Qt::Key_Less: return vk::comma;
    case Qt::Key_Greater: return vk::period;
    case Qt::Key_Question: return vk::slash;
    case Qt::Key_AsciiTilde: return vk::backquote;
    default: return vk::none;
  }
}

}  // namespace

int virtual_key(int k, bool keypad) {
  // The offset within the run picks the code: Key_C is Key_A + 2, so it gives vk::a + 2.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return vk::a + (k - Qt::Key_A);
  // The same offset picks the keypad or the top-row digit: keypad 7 gives vk::numpad_0 + 7.
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return keypad ? vk::numpad_0 + (k - Qt::Key_0) : vk::digit_0 + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return vk::f1 + (k - Qt::Key_F1);
  // Checked before the main switch, so keypad '*' gives vk::multiply rather than the shifted
  // symbol's digit_8, and keypad '-' gives subtract, not minus.
  if (keypad) {
    switch (k) {
      case Qt::Key_Asterisk: return vk::multiply;
      case Qt::Key_Plus: return vk::add;
      case Qt::Key_Minus: return vk::subtract;
      case Qt::Key_Period:
      // Keypads whose decimal key types a comma still give vk::decimal.
      case Qt::Key_Comma: return vk::decimal;
      case Qt::Key_Slash: return vk::divide;
      default: break;
    }
  }
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::enter;
    case Qt::Key_Escape: return vk::escape;
    case Qt::Key_Backspace: return vk::backspace;
    case Qt::Key_Space: return vk::space;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; folding it into tab leaves Shift to the modifiers.
    case Qt::Key_Backtab: return vk::tab;
    case Qt::Key_Left: return vk::left;
    case Qt::Key_Up: return vk::up;
    case Qt::Key_Right: return vk::right;
    case Qt::Key_Down: return vk::down;
    case Qt::Key_PageUp: return vk::page_up;
    case Qt::Key_PageDown: return vk::page_down;
    case Qt::Key_End: return vk::end;
    case Qt::Key_Home: return vk::home;
    case Qt::Key_Insert: return vk::insert;
    case Qt::Key_Delete: return vk::del;
    case Qt::Key_Menu: return vk::apps;
    case Qt::Key_Shift: return vk::shift;
    case Qt::Key_Control: return vk::control;
    case Qt::Key_Alt: return vk::alt;
    case Qt::Key_CapsLock: return vk::caps_lock;
    case Qt::Key_Semicolon: return vk::semicolon;
    case Qt::Key_Equal: return vk::equals;
    case Qt::Key_Comma: return vk::comma;
    case Qt::Key_Minus: return vk::minus;
    case Qt::Key_Period: return vk::period;
    case Qt::Key_Slash: return vk::slash;
    case Qt::Key_QuoteLeft: return vk::backquote;
    case Qt::Key_BracketLeft: return vk::left_bracket;
    case Qt::Key_Backslash: return vk::backslash;
    case Qt::Key_BracketRight: return vk::right_bracket;
    case Qt::Key_Apostrophe: return vk::quote;
    // Keys that no case above names are tried as shifted symbols, which return vk::none when they
    // too find nothing.
    default: return shifted_symbol_key(k);
  }
}

}  // namespace kv::qt
