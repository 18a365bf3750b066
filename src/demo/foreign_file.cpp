/*
 * Matches a file's opening bytes against a fixed table of signatures and answers with the failure
 * kind of the first row that fits. The lookup walks the rows and leaves each comparison, with its
 * bounds check, to one helper.
 */
#include "demo/foreign_file.hpp"

#include <cstring>
#include <span>

namespace veldrix::demo {

namespace {

struct Signature {
  std::size_t at;
  std::span<const std::uint8_t> bytes;
};

constexpr std::uint8_t iwad[] = {'I', 'W', 'A', 'D'};
constexpr std::uint8_t pwad[] = {'P', 'W', 'A', 'D'};
constexpr std::uint8_t iff_form[] = {'F', 'O', 'R', 'M'};
constexpr std::uint8_t zdoom_demo[] = {'Z', 'D', 'E', 'M'};
constexpr std::uint8_t eternity[] = {255, 'E', 'T', 'E', 'R', 'N', 0};
constexpr std::uint8_t zip_entry[] = {'P', 'K', 3, 4};

// Every signature of one kind must stand in the file.
struct ForeignKind {
  FailureKind kind;
  Signature first;
  std::optional<Signature> second;
};

// FORM opens other IFF files too, so that row also needs ZDEM at byte 8.
const ForeignKind foreign_kinds[] = {
    {FailureKind::wad_file, {0, iwad}, std::nullopt},
    {FailureKind::wad_file, {0, pwad}, std::nullopt},
    {FailureKind::zdoom_demo, {0, iff_form}, Signature{8, zdoom_demo}},
    {FailureKind::eternity_demo, {0, eternity}, std::nullopt},
    {FailureKind::zip_archive, {0, zip_entry}, std::nullopt},
};

bool stands(const HeaderBytes& header, std::uint64_t length, const Signature& signature) {
  // Bytes past the end read as 0, so without the length test a 6-byte file of 255 and ETERN would
  // match the 7-byte signature, whose last byte is 0.
  return signature.at + signature.bytes.size() <= length &&
         std::memcmp(header.data() + signature.at, signature.bytes.data(),
                     signature.bytes.size()) == 0;
}

}  // namespace

std::optional<FailureKind> foreign_file_kind(const HeaderBytes& header, std::uint64_t length) {
  for (const ForeignKind& foreign : foreign_kinds) {
    if (stands(header, length, foreign.first) &&
        (!foreign.second || stands(header, length, *foreign.second))) {
      return foreign.kind;
    }
  }
  return std::nullopt;
}

}  // namespace veldrix::demo
