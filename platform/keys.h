// Windows virtual-key codes, the numbers key_down handlers and user::key take.
#pragma once

namespace kv::vk {

inline constexpr int none = 0;  // a key without a code
inline constexpr int backspace = 8;
inline constexpr int tab = 9;
inline constexpr int enter = 13;
inline constexpr int shift = 16;
inline constexpr int control = 17;
inline constexpr int alt = 18;
inline constexpr int caps_lock = 20;
inline constexpr int escape = 27;
inline constexpr int space = 32;
inline constexpr int page_up = 33;
inline constexpr int page_down = 34;
inline constexpr int end = 35;
inline constexpr int home = 36;
inline constexpr int left = 37;
inline constexpr int up = 38;
inline constexpr int right = 39;
inline constexpr int down = 40;
inline constexpr int insert = 45;
inline constexpr int del = 46;
inline constexpr int apps = 93;  // the context-menu key

// Digit and letter keys are their character: '0' to '9', 'A' to 'Z'.
inline constexpr int digit_0 = '0', digit_1 = '1', digit_2 = '2', digit_3 = '3', digit_4 = '4', digit_5 = '5',
                     digit_6 = '6', digit_7 = '7', digit_8 = '8', digit_9 = '9';
inline constexpr int a = 'A', b = 'B', c = 'C', d = 'D', h = 'H', i = 'I', l = 'L', o = 'O', q = 'Q', v = 'V', w = 'W',
                     x = 'X', y = 'Y', z = 'Z';

// The numeric keypad.
inline constexpr int numpad_0 = 96;
inline constexpr int numpad_9 = 105;
inline constexpr int multiply = 106;
inline constexpr int add = 107;
inline constexpr int subtract = 109;
inline constexpr int decimal = 110;
inline constexpr int divide = 111;

inline constexpr int f1 = 112;
inline constexpr int f2 = 113;
inline constexpr int f4 = 115;
inline constexpr int f10 = 121;

// Punctuation keys, by what they type unshifted on a US keyboard.
inline constexpr int semicolon = 186;
inline constexpr int equals = 187;
inline constexpr int comma = 188;
inline constexpr int minus = 189;
inline constexpr int period = 190;
inline constexpr int slash = 191;
inline constexpr int backquote = 192;
inline constexpr int left_bracket = 219;
inline constexpr int backslash = 220;
inline constexpr int right_bracket = 221;
inline constexpr int quote = 222;

}  // namespace kv::vk
