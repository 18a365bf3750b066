#include "footer_model.hpp"

#include <vector>

namespace veldrix::fuzzing {

namespace {

constexpr std::uint64_t most_after_marker = 1 << 20;
constexpr std::uint64_t most_text = 4096;
constexpr std::uint8_t marker_byte = 0x80;

std::uint64_t word_at(const FakeDemoFile& file, std::uint64_t offset) {
  std::uint64_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | file.byte_at(offset + static_cast<unsigned>(i));
  return value;
}

std::string bytes_at(const FakeDemoFile& file, std::uint64_t offset, std::uint64_t count) {
  std::string bytes;
  for (std::uint64_t i = 0; i < count; ++i) bytes += static_cast<char>(file.byte_at(offset + i));
  return bytes;
}

// The PWAD right after the marker, when its directory and every lump fit before the file's end.
std::optional<ModelFooter> pwad_after(const FakeDemoFile& file, std::uint64_t marker) {
  const std::uint64_t wad = marker + 1;
  const std::uint64_t size = file.length - wad;
  if (size < 12 || bytes_at(file, wad, 4) != "PWAD") return std::nullopt;
  const std::uint64_t count = word_at(file, wad + 4);
  const std::uint64_t directory = word_at(file, wad + 8);
  if (directory < 12 || directory > size || count * 16 > size - directory) return std::nullopt;
  const std::uint64_t entries = wad + directory;
  const std::uint64_t zeros_end = file.length - file.tail.size();
  ModelFooter footer;
  footer.marker = marker;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t entry = entries + 16 * i;
    // Entries among the zeros between head and tail name empty lumps at 0, which fit.
    if (entry >= file.head.size() && entry + 16 <= zeros_end) {
      i = (zeros_end - 16 - entries) / 16;
      continue;
    }
    const std::uint64_t offset = word_at(file, entry);
    const std::uint64_t lump_size = word_at(file, entry + 4);
    if (offset + lump_size > size) return std::nullopt;
    std::string name = bytes_at(file, entry + 8, 8);
    name = name.substr(0, name.find('\0'));
    if (name == "CMDLINE" && !footer.command_line) {
      footer.command_line = bytes_at(file, wad + offset, lump_size);
    }
  }
  return footer;
}

bool is_text(std::uint8_t byte) {
  return (byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\r' || byte == '\n';
}

// Every byte after the last byte that is no text, when that byte is a marker at a record
// boundary past the header and the bytes after it make a text footer.
std::optional<ModelFooter> text_at_end(const FakeDemoFile& file, std::uint64_t records_from,
                                       std::uint64_t record_size) {
  std::uint64_t marker = file.length;
  for (std::uint64_t back = 1; back <= most_text + 1 && back <= file.length; ++back) {
    if (!is_text(file.byte_at(file.length - back))) {
      marker = file.length - back;
      break;
    }
  }
  if (marker == file.length || marker < records_from || file.byte_at(marker) != marker_byte ||
      (marker - records_from) % record_size != 0) {
    return std::nullopt;
  }
  const std::string text = bytes_at(file, marker + 1, file.length - marker - 1);
  if (text.empty() || text.size() > most_text || text.back() != '\n' || text.front() == '\n') {
    return std::nullopt;
  }
  ModelFooter footer;
  footer.marker = marker;
  footer.text = true;
  const std::string later = text.substr(text.find('\n') + 1);
  if (!later.empty()) footer.command_line = later;
  return footer;
}

}  // namespace

std::optional<ModelFooter> model_footer(const FakeDemoFile& file, std::uint64_t records_from,
                                        std::uint64_t record_size) {
  const std::uint64_t length = file.length;
  if (length <= records_from) return std::nullopt;
  if (file.byte_at(length - 1) == marker_byte && (length - 1 - records_from) % record_size == 0) {
    return std::nullopt;
  }
  // Only the bytes held can be markers; those between head and tail read as 0.
  std::vector<std::uint64_t> held;
  for (std::uint64_t at = 0; at < file.head.size(); ++at) held.push_back(at);
  for (std::uint64_t at = length - file.tail.size(); at < length; ++at) held.push_back(at);
  for (const std::uint64_t marker : held) {
    if (marker < records_from || (marker - records_from) % record_size != 0 ||
        file.byte_at(marker) != marker_byte || length - marker - 1 > most_after_marker) {
      continue;
    }
    if (std::optional<ModelFooter> footer = pwad_after(file, marker)) return footer;
  }
  return text_at_end(file, records_from, record_size);
}

std::optional<std::string> model_complevel(std::string_view command_line) {
  std::vector<std::string> words(1);
  for (const char c : command_line) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 127) {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] != "-complevel") continue;
    if (i + 1 == words.size() || words[i + 1].empty()) return std::nullopt;
    const std::string& word = words[i + 1];
    if (word == "vanilla" || word == "boom" || word == "mbf" || word == "mbf21") return word;
    if (word.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::size_t zeros = word.find_first_not_of('0');
    return zeros == std::string::npos ? "0" : word.substr(zeros);
  }
  return std::nullopt;
}

}  // namespace veldrix::fuzzing
