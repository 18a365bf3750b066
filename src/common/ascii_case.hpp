// Upper-casing as the tool does it everywhere: the letters a to z only, every other byte as it is.
#pragma once

#include <string>
#include <string_view>

namespace veldrix {

inline std::string upper_cased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace veldrix
