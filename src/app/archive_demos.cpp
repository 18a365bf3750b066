#include "app/archive_demos.hpp"

#include <array>
#include <cstdint>
#include <new>
#include <string>

#include "common/ascii_case.hpp"
#include "demo/zip_archive.hpp"

namespace veldrix::app {

namespace {

constexpr std::string_view archive_extension = ".ZIP";

NamedDemo failing_archive(NamedDemo archive, RunFailure failure) {
  archive.found = nullptr;  // the entry stands for its failure, not for a file to open
  archive.member.reset();
  archive.archive_failure = std::move(failure);
  return archive;
}

// A file named that is no archive stands for itself, opened already (or failed) as its bytes
// were looked at, and shown as its open found it.
std::nullopt_t plain_file(NamedDemo& named, const NamedDemo& looked_at,
                          Outcome<std::unique_ptr<platform::OpenFile>> opened) {
  named.shown = looked_at.shown;
  named.opened_already = std::make_shared<OpenedAlready>(std::move(opened));
  return std::nullopt;
}

std::optional<std::vector<NamedDemo>> demos_inside(NamedDemo& archive, NamedDemo& named,
                                                   bool named_as_archive,
                                                   platform::FileAccess& files) {
  Outcome<std::unique_ptr<platform::OpenFile>> opened = demo_to_open(archive, files)->open();
  if (!opened) {
    if (!named_as_archive) return plain_file(named, archive, std::move(opened));
    return std::vector{failing_archive(std::move(archive), std::move(opened).failure())};
  }
  platform::OpenFile& looked_at = **opened;
  if (!named_as_archive) {
    // A read that fails is the entry's failure, as it would be the demo's.
    // A file shorter than the signature is no archive; its reading tells what it is.
    std::array<std::uint8_t, 4> first{};
    const Outcome<std::uint64_t> length = looked_at.length();
    if (!length) return std::vector{failing_archive(std::move(archive), length.failure())};
    if (*length < first.size()) return plain_file(named, archive, std::move(opened));
    if (Outcome<void> read = looked_at.read_at(0, first); !read) {
      return std::vector{failing_archive(std::move(archive), std::move(read).failure())};
    }
    if (!demo::starts_as_zip_archive(first)) return plain_file(named, archive, std::move(opened));
  }
  // From here the file is named by the spelling that opened it, and held open for its members,
  // each read from it where its demo is read.
  archive.name = platform::FileName(looked_at.found_as(archive.name));
  const std::shared_ptr<platform::OpenFile> file = std::move(*opened);
  Outcome<std::vector<demo::ZipMember>> members = demo::read_zip_directory(
      *file, [](std::string_view name) { return has_demo_extension(name); });
  if (!members) {
    return std::vector{failing_archive(std::move(archive), std::move(members).failure())};
  }
  if (members->empty()) {
    return std::vector{failing_archive(std::move(archive), {FailureKind::no_demo_in_archive})};
  }
  std::vector<NamedDemo> demos;
  demos.reserve(members->size());
  for (demo::ZipMember& member : *members) {
    std::string shown = archive.shown + ":" + upper_cased(member.name);
    demos.push_back(
        {archive.name, std::move(shown), std::move(member), std::nullopt, nullptr, file, nullptr});
  }
  return demos;
}

}  // namespace

bool has_archive_extension(std::string_view name) {
  return name.size() >= archive_extension.size() &&
         equal_ignoring_case(name.substr(name.size() - archive_extension.size()),
                             archive_extension);
}

std::optional<std::vector<NamedDemo>> archive_demos(NamedDemo& named, bool named_as_archive,
                                                    platform::FileAccess& files) {
  NamedDemo archive = named;
  // Memory that runs out here is the entry's failure, as it is while a demo is read.
  try {
    return demos_inside(archive, named, named_as_archive, files);
  } catch (const std::bad_alloc&) {
    return std::vector{failing_archive(std::move(archive), {FailureKind::out_of_memory})};
  }
}

namespace {

// A member of the archive held open, inflated when it is opened.
class MemberToOpen final : public platform::FileToOpen {
 public:
  explicit MemberToOpen(const NamedDemo& demo)
      : archive_(demo.archive), member_(*demo.member), name_(demo.archive->found_as(demo.name)) {}

  Outcome<std::unique_ptr<platform::OpenFile>> open() override {
    Outcome<std::unique_ptr<platform::OpenFile>> opened =
        demo::open_zip_member(*archive_, member_, name_);
    archive_.reset();  // the last member read closes the archive
    return opened;
  }
  const std::string& path() const override { return name_; }

 private:
  std::shared_ptr<platform::OpenFile> archive_;
  demo::ZipMember member_;
  std::string name_;
};

}  // namespace

std::unique_ptr<platform::FileToOpen> archive_demo_to_open(const NamedDemo& demo) {
  if (demo.archive_failure) return std::make_unique<OpenedAlready>(*demo.archive_failure);
  return std::make_unique<MemberToOpen>(demo);
}

SoleArchiveDemo sole_archive_demo(platform::OpenFile& archive, const platform::FileName& name) {
  const bool by_bare_name = archive.opened_by_bare_name();
  Outcome<std::vector<demo::ZipMember>> members = demo::read_zip_directory(
      archive, [](std::string_view member) { return has_demo_extension(member); });
  if (!members) return SoleArchiveDemo{by_bare_name, std::move(members).failure()};
  if (members->empty()) {
    return SoleArchiveDemo{by_bare_name, RunFailure{FailureKind::no_demo_in_archive}};
  }
  if (members->size() > 1) {
    return SoleArchiveDemo{by_bare_name, RunFailure{FailureKind::several_demos_in_archive,
                                                    std::to_string(members->size())}};
  }
  Outcome<std::unique_ptr<platform::OpenFile>> member =
      demo::open_zip_member(archive, members->front(), archive.found_as(name));
  if (!member) return SoleArchiveDemo{by_bare_name, std::move(member).failure()};
  if (Outcome<void> closed = archive.close(); !closed) {
    return SoleArchiveDemo{by_bare_name, std::move(closed).failure()};
  }
  return SoleArchiveDemo{by_bare_name, ArchiveDemo{std::move(*member), members->front().name}};
}

}  // namespace veldrix::app
