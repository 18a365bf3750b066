// Texts joined once, when the tool is built: a line made of named constant pieces costs nothing
// to make at run time.
//
//   inline constexpr std::string_view credit = joined_text<program_name, separator, credit_text>;
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace veldrix {

template <const std::string_view&... pieces>
struct JoinedText {
  static constexpr std::size_t size = (pieces.size() + ... + 0);
  static constexpr std::array<char, size> characters = [] {
    std::array<char, size> joined{};
    std::size_t at = 0;
    for (const std::string_view piece : {pieces...}) {
      for (const char c : piece) joined[at++] = c;
    }
    return joined;
  }();
};

template <const std::string_view&... pieces>
inline constexpr std::string_view joined_text{JoinedText<pieces...>::characters.data(),
                                              JoinedText<pieces...>::size};

}  // namespace veldrix
