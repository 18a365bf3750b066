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

// A lump's text as the report shows it: control bytes and DEL as blanks, no trailing blanks.
std::string shown(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The first marker at the start of a record. Only the bytes held can be markers: those between
// head and tail read as 0.
std::optional<std::uint64_t> first_marker(const FakeDemoFile& file, const ModelLayout& layout) {
  const auto at_record_start = [&](std::uint64_t at) {
    return at >= layout.records_from && (at - layout.records_from) % layout.record_size == 0 &&
           file.byte_at(at) == marker_byte;
  };
  for (std::uint64_t at = layout.records_from; at < file.head.size(); ++at) {
    if (at_record_start(at)) return at;
  }
  for (std::uint64_t at = file.length - file.tail.size(); at < file.length; ++at) {
    if (at_record_start(at)) return at;
  }
  return std::nullopt;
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
      footer.command_line = shown(bytes_at(file, wad + offset, lump_size));
    }
  }
  return footer;
}

bool is_text(std::uint8_t byte) {
  return (byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\r' || byte == '\n';
}

// Every byte after the marker, when they are text that ends in a line feed and its first line
// holds a byte. The command line is the later lines, each without its CR LF, shown, the empty
// ones left out, joined by one blank.
std::optional<ModelFooter> text_after(const FakeDemoFile& file, std::uint64_t marker) {
  const std::uint64_t size = file.length - marker - 1;
  if (size > most_text) return std::nullopt;
  const std::string text = bytes_at(file, marker + 1, size);
  for (const char c : text) {
    if (!is_text(static_cast<std::uint8_t>(c))) return std::nullopt;
  }
  if (text.empty() || text.back() != '\n' || text.front() == '\n') return std::nullopt;
  ModelFooter footer;
  footer.text = true;
  std::size_t from = text.find('\n') + 1;
  if (from == text.size()) return footer;
  std::string joined;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = shown(line);
    if (!line.empty()) joined += (joined.empty() ? "" : " ") + line;
    from = end + 1;
  }
  footer.command_line = joined;
  return footer;
}

}  // namespace

ModelEnd model_records_end(const FakeDemoFile& file, const ModelLayout& layout) {
  ModelEnd end;
  if (layout.stored_marker) {
    if (*layout.stored_marker >= layout.records_from && *layout.stored_marker < file.length &&
        file.byte_at(*layout.stored_marker) == marker_byte) {
      end.marker = layout.stored_marker;
    }
  } else {
    end.marker = first_marker(file, layout);
  }
  if (!end.marker) return end;
  const std::uint64_t rest = file.length - *end.marker - 1;
  if (rest == 0 || rest > most_after_marker) return end;
  end.footer = pwad_after(file, *end.marker);
  if (!end.footer && layout.recognised) end.footer = text_after(file, *end.marker);
  return end;
}

std::optional<std::string> model_complevel(std::string_view command_line) {
  std::vector<std::string> words;
  bool in_word = false;
  bool quoted = false;
  for (const char c : command_line) {
    if (c == ' ' && !quoted) {
      in_word = false;
      continue;
    }
    if (!in_word) words.emplace_back();
    in_word = true;
    if (c == '"') {
      quoted = !quoted;
    } else {
      words.back() += c;
    }
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] != "-complevel") continue;
    if (i + 1 == words.size()) return std::nullopt;
    const std::string& word = words[i + 1];
    if (word == "vanilla" || word == "boom" || word == "mbf" || word == "mbf21") return word;
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    const std::size_t zeros = word.find_first_not_of('0');
    return zeros == std::string::npos ? "0" : word.substr(zeros);
  }
  return std::nullopt;
}

}  // namespace veldrix::fuzzing
