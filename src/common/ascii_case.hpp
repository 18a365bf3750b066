// Letter case as the tool knows it everywhere: the letters a to z and A to Z only, every other byte
// as it is, whatever the locale.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace veldrix {

constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upper_cased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = ascii_upper(c);
  return upper;
}

// Whether a and b are the same text but for the case of their ASCII letters.
constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_upper(x) == ascii_upper(y);
         });
}

}  // namespace veldrix
