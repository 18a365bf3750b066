// A random zip archive (the input is the whole file; the seeds are archives of real demos, which
// the fuzzer mutates): its directory and every demo member it gives must be read without a crash,
// a hang or memory that grows with what the archive claims, and a member that reads must give
// exactly what its bytes give as a plain file.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ascii_case.hpp"
#include "demo/header_reading.hpp"
#include "demo/zip_archive.hpp"
#include "json/demo_object.hpp"
#include "output_checks.hpp"
#include "stats/demo_statistics.hpp"
#include "support/memory_files.hpp"

namespace {

using namespace veldrix;
using fuzzing::require;

// Enough members to reach every layout a mutation makes, few enough to keep a run short.
constexpr std::size_t members_read = 16;

bool is_demo(std::string_view name) {
  return name.size() >= 4 && equal_ignoring_case(name.substr(name.size() - 4), ".lmp");
}

std::unique_ptr<platform::OpenFile> open_file(testing::MemoryFiles& files, const char* name) {
  Outcome<std::unique_ptr<platform::OpenFile>> file =
      files.open_file(name, platform::OpenMode::read_only);
  require(file.ok(), "a file in memory does not open");
  return std::move(*file);
}

// The --json line of the file, or its failure's kind, as text to compare.
std::string json_of(platform::OpenFile& file) {
  Outcome<stats::DemoReading> reading = stats::read_with_statistics(file);
  if (!reading) return "failure " + std::to_string(static_cast<int>(reading.failure().kind));
  const Outcome<demo::DemoHeader> header = demo::describe_demo(reading->contents);
  if (!header) return "failure " + std::to_string(static_cast<int>(header.failure().kind));
  return json::demo_line("D", std::nullopt, reading->contents, *header, reading->statistics);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::MemoryFiles files;
  files.files["A.ZIP"] = testing::Bytes(data, data + size);
  const std::unique_ptr<platform::OpenFile> archive = open_file(files, "A.ZIP");
  const Outcome<std::vector<demo::ZipMember>> members = demo::read_zip_directory(*archive, is_demo);
  if (!members) {
    require(members.failure().kind == FailureKind::damaged_archive,
            "a directory in memory fails other than damaged");
    return 0;
  }
  require(std::is_sorted(
              members->begin(), members->end(),
              [](const demo::ZipMember& a, const demo::ZipMember& b) { return a.name < b.name; }),
          "members out of the byte order of their names");
  for (std::size_t at = 0; at < std::min(members->size(), members_read); ++at) {
    const demo::ZipMember& member = (*members)[at];
    require(is_demo(member.name), "a member kept that is no demo");
    Outcome<std::unique_ptr<platform::OpenFile>> opened =
        demo::open_zip_member(*archive, member, "A.ZIP");
    if (!opened) {
      const FailureKind kind = opened.failure().kind;
      require(kind == FailureKind::damaged_member || kind == FailureKind::encrypted_member ||
                  kind == FailureKind::unsupported_method,
              "a member in memory fails other than damaged or refused");
      continue;
    }
    const Outcome<std::uint64_t> length = (*opened)->length();
    require(length.ok() && *length == member.size, "a member of another size than declared");
    require(*length <= demo::largest_member, "a member past the largest");
    // The same bytes as a plain file read the same.
    testing::Bytes bytes(static_cast<std::size_t>(*length));
    require((*opened)->read_at(0, bytes).ok(), "a member in memory does not read");
    files.files["D.LMP"] = std::move(bytes);
    const std::unique_ptr<platform::OpenFile> plain = open_file(files, "D.LMP");
    require(json_of(**opened) == json_of(*plain), "a member reads other than its bytes");
    files.files.erase("D.LMP");
  }
  return 0;
}
