// Demos inside zip archives on the real binary, the archives made here by the writers users have:
// Info-ZIP's zip, Python's zipfile and 7-Zip. Each demo inside must read exactly as the same
// bytes extracted by unzip; a writer that is not installed is skipped, saying so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "e2e/process.hpp"
#include "support/expected_output.hpp"

namespace veldrix::testing {
namespace {

namespace fs = std::filesystem;

const fs::path stats_fixtures = VELDRIX_STATS_FIXTURES;
const fs::path format_fixtures = VELDRIX_FORMAT_FIXTURES;
const fs::path examples = VELDRIX_EXAMPLES;

bool installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The first of the names of 7-Zip's command that is installed, or nothing.
std::string seven_zip() {
  for (const char* name : {"7z", "7za", "7zz"}) {
    if (installed(name)) return name;
  }
  return "";
}

class Archives : public ::testing::Test {
 public:
  RunResult run(const std::vector<std::string>& args) {
    return run_veldrix(args, {.directory = folder.path(), .run_as = {}});
  }
  // Runs a shell command in the folder; false when it fails.
  bool shell(const std::string& command) {
    const std::string line =
        "cd '" + folder.path().string() + "' && { " + command + "; } >/dev/null";
    return std::system(line.c_str()) == 0;
  }
  void put(const fs::path& name, const std::string& bytes) {
    const fs::path path = folder.path() / name;
    fs::create_directories(path.parent_path());
    write_file(path, bytes);
  }
  std::string file(const fs::path& name) { return read_file(folder.path() / name); }
  // The demos every writer packs, under the names they are packed by, and a text beside them.
  void put_demos() {
    put("in/FD1DEMO1.LMP", read_file(examples / "FD1DEMO1.LMP"));
    put("in/dsda.lmp", read_file(format_fixtures / "DSDA.LMP"));
    put("in/sub/LongTurn.Lmp", read_file(stats_fixtures / "LONGTURN.LMP"));
    put("in/CL9.LMP", read_file(format_fixtures / "CL9.LMP"));
    put("in/readme.txt", "recorded on a good day\n");
  }

  ScratchFolder folder;
};

// Each line of --json with its "file" and "member" taken out.
std::vector<std::string> json_without_names(const std::string& output) {
  static const std::regex names(R"re(^\{"file":"[^"]*","member":(null|"[^"]*"),)re");
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(std::regex_replace(line, names, "{"));
  }
  return lines;
}

std::vector<std::string> members_of(const std::string& output) {
  static const std::regex member(R"re(^\{"file":"[^"]*","member":"([^"]*)")re");
  std::vector<std::string> found;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_search(line, match, member)) found.push_back(match[1]);
  }
  return found;
}

// --stats with the names in its File Name lines taken out.
std::string stats_without_names(const std::string& output) {
  static const std::regex names("File Name   : [^\r]*,   Version");
  return std::regex_replace(output, names, "File Name   : ,   Version");
}

struct Writer {
  const char* name;
  // The command that packs in/ into a.zip, run in the folder; 7Z stands for 7-Zip's command.
  std::string command;
  const char* needs;
};

// Python's zipfile: in/'s files by their paths below in/.
std::string python_zip(const std::string& arguments) {
  return "(cd in && python3 -c 'import sys, zipfile, os\n"
         "names = sorted(os.path.relpath(os.path.join(d, f)) for d, _, fs in os.walk(\".\") for f "
         "in fs)\n" +
         arguments + "')";
}

const Writer writers[] = {
    {"InfoZipStored", "cd in && zip -q -0 -r ../a.zip . && cd ..", "zip"},
    {"InfoZipBest", "cd in && zip -q -9 -r ../a.zip . && cd ..", "zip"},
    {"InfoZipZip64", "cd in && zip -q -fz -r ../a.zip . && cd ..", "zip"},
    {"InfoZipStreamed", "cd in && find . -type f | sort | zip -q -fd - -@ > ../a.zip && cd ..",
     "zip"},
    {"PythonDeflated",
     python_zip("z = zipfile.ZipFile(\"../a.zip\", \"w\", zipfile.ZIP_DEFLATED)\n"
                "[z.write(n) for n in names]\nz.close()"),
     "python3"},
    {"PythonStored",
     python_zip("z = zipfile.ZipFile(\"../a.zip\", \"w\", zipfile.ZIP_STORED)\n"
                "[z.write(n) for n in names]\nz.close()"),
     "python3"},
    {"PythonZip64Forced",
     python_zip(
         "z = zipfile.ZipFile(\"../a.zip\", \"w\", zipfile.ZIP_DEFLATED)\n"
         "for n in names:\n"
         "  with z.open(n, \"w\", force_zip64=True) as out: out.write(open(n, \"rb\").read())\n"
         "z.close()"),
     "python3"},
    // Written to a pipe, which cannot seek: every member ends in a data descriptor.
    {"PythonToAPipe",
     python_zip("z = zipfile.ZipFile(sys.stdout.buffer, \"w\", zipfile.ZIP_DEFLATED)\n"
                "[z.write(n) for n in names]\nz.close()") +
         " | cat > a.zip",
     "python3"},
    {"SevenZipDeflate", "cd in && 7Z a -bd -tzip -mm=Deflate -mx=9 ../a.zip . && cd ..", "7z"},
};

class ArchiveWriters : public Archives, public ::testing::WithParamInterface<Writer> {};

// Every member's --json and --stats are what the same demo extracted by unzip gives, but for the
// names; the members come in the byte order of their names, and the text is left out.
TEST_P(ArchiveWriters, EveryDemoReadsAsItsExtractedFile) {
  const Writer& writer = GetParam();
  std::string command = writer.command;
  if (std::string(writer.needs) == "7z") {
    const std::string seven = seven_zip();
    if (seven.empty()) GTEST_SKIP() << "7-Zip is not installed (Debian 7zip or p7zip-full)";
    command.replace(command.find("7Z"), 2, seven);
  } else if (!installed(writer.needs)) {
    GTEST_SKIP() << writer.needs << " is not installed";
  }
  if (!installed("unzip")) GTEST_SKIP() << "unzip is not installed";
  put_demos();
  ASSERT_TRUE(shell(command)) << command;
  ASSERT_TRUE(shell("unzip -q a.zip -d out"));

  const RunResult json = run({"--json", "a.zip"});
  ASSERT_EQ(json.status, 0) << json.errors;
  const std::vector<std::string> members = members_of(json.output);
  std::vector<std::string> expected_members = {"CL9.LMP", "FD1DEMO1.LMP", "dsda.lmp",
                                               "sub/LongTurn.Lmp"};
  // A writer may store names with the "./" it was given.
  std::vector<std::string> extracted;
  for (std::string& member : expected_members) {
    if (!members.empty() && members[0].starts_with("./")) member = "./" + member;
    extracted.push_back("out/" + member);
  }
  ASSERT_EQ(members, expected_members);
  EXPECT_TRUE(json.output.starts_with("{\"file\":\"a.zip\",\"member\":\"" + members[0] + "\","));

  std::vector<std::string> json_args = {"--json"};
  json_args.insert(json_args.end(), extracted.begin(), extracted.end());
  const RunResult plain_json = run(json_args);
  ASSERT_EQ(plain_json.status, 0);
  EXPECT_EQ(json_without_names(json.output), json_without_names(plain_json.output));

  const RunResult stats = run({"--stats", "a.zip"});
  ASSERT_EQ(stats.status, 0);
  EXPECT_NE(stats.output.find("File Name   : A.ZIP:SUB/LONGTURN.LMP,"), std::string::npos);
  std::vector<std::string> stats_args = {"--stats"};
  stats_args.insert(stats_args.end(), extracted.begin(), extracted.end());
  const RunResult plain_stats = run(stats_args);
  ASSERT_EQ(plain_stats.status, 0);
  EXPECT_EQ(stats_without_names(stats.output), stats_without_names(plain_stats.output));
}

INSTANTIATE_TEST_SUITE_P(Writers, ArchiveWriters, ::testing::ValuesIn(writers),
                         [](const auto& test) { return std::string(test.param.name); });

// A python3 one-liner's archive: members given as (name, bytes) pairs, deflated unless said.
bool python_archive(Archives& test, const std::string& zip, const std::string& members) {
  return test.shell("python3 -c 'import zipfile\nz = zipfile.ZipFile(\"" + zip +
                    "\", \"w\", zipfile.ZIP_DEFLATED)\n" + members + "\nz.close()'");
}

TEST_F(Archives, FolderOfArchivesAndDemosMixed) {
  if (!installed("zip")) GTEST_SKIP() << "zip is not installed";
  const std::string demo = read_file(examples / "FD1DEMO1.LMP");
  put("dl/B.LMP", read_file(format_fixtures / "CL9.LMP"));
  put("work/x.lmp", demo);
  put("work/y.lmp", read_file(examples / "FD2DEMO2.LMP"));
  put("work/notes.txt", "two demos\n");
  ASSERT_TRUE(shell("cd work && zip -q ../dl/a.zip y.lmp x.lmp notes.txt"));
  ASSERT_TRUE(shell("cd work && zip -q ../dl/nodemo.ZIP notes.txt"));
  ASSERT_TRUE(shell("cd work && zip -q ../dl/sub.zip x.lmp"));
  // Cut inside its directory: the end record is gone.
  put("dl/sub/truncated.zip", file("dl/sub.zip").substr(0, file("dl/sub.zip").size() - 30));
  fs::remove(folder.path() / "dl/sub.zip");
  // A file whose name ends in .zip is read as an archive, whatever its bytes.
  put("dl/sub/zz.zip", "not an archive at all, only a few words");

  const RunResult json = run({"--json", "dl"});
  EXPECT_EQ(json.status, 1);
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> split;
    std::istringstream in(json.output);
    for (std::string line; std::getline(in, line);) split.push_back(line);
    return split;
  }();
  ASSERT_EQ(lines.size(), 6u) << json.output;
  EXPECT_TRUE(lines[0].starts_with(R"({"file":"dl/B.LMP","member":null,"size":663,)"));
  EXPECT_TRUE(lines[1].starts_with(R"({"file":"dl/a.zip","member":"x.lmp","size":6138,)"));
  EXPECT_TRUE(lines[2].starts_with(R"({"file":"dl/a.zip","member":"y.lmp","size":19154,)"));
  EXPECT_EQ(lines[3], R"({"file":"dl/nodemo.ZIP","member":null,"error":"no demo in the archive"})");
  EXPECT_EQ(
      lines[4],
      R"({"file":"dl/sub/truncated.zip","member":null,"error":"damaged archive: no end of directory record"})");
  EXPECT_EQ(
      lines[5],
      R"({"file":"dl/sub/zz.zip","member":null,"error":"damaged archive: no end of directory record"})");
  EXPECT_EQ(json.errors,
            "veldrix: DL/NODEMO.ZIP: no demo in the archive\n"
            "veldrix: DL/SUB/TRUNCATED.ZIP: damaged archive: no end of directory record\n"
            "veldrix: DL/SUB/ZZ.ZIP: damaged archive: no end of directory record\n");

  const RunResult stats = run({"--stats", "dl"});
  EXPECT_EQ(stats.status, 1);
  EXPECT_NE(stats.output.find("File Name   : DL/A.ZIP:X.LMP,"), std::string::npos);
  EXPECT_NE(stats.output.find("\r\n\r\nError       : DL/NODEMO.ZIP: no demo in the archive\r\n\r\n"
                              "Error       : DL/SUB/TRUNCATED.ZIP: damaged archive: no end of "
                              "directory record\r\n"),
            std::string::npos);
  // The archive's demo reads as the demo does alone.
  put("x.lmp", demo);
  EXPECT_EQ(stats_without_names(run({"--stats", "dl/a.zip"}).output).substr(0, 400),
            stats_without_names(run({"--stats", "x.lmp"}).output).substr(0, 400));
}

// A member that cannot be read is noted in its place, by the archive's name and its own, and the
// others go on: a bad CRC, an encrypted member and one compressed with bzip2.
TEST_F(Archives, MembersThatCannotBeReadAreNotedAndTheOthersGoOn) {
  if (!installed("python3") || !installed("zip")) GTEST_SKIP() << "needs python3 and zip";
  put("x.lmp", read_file(examples / "FD1DEMO1.LMP"));
  // A stored member with one byte of its data changed: its CRC no longer matches.
  ASSERT_TRUE(shell("zip -q -0 crc.zip x.lmp"));
  std::string damaged = file("crc.zip");
  damaged[3000] ^= 0x01;  // inside the data, past the local header
  put("crc.zip", damaged);
  ASSERT_TRUE(shell("zip -q -P secret locked.zip x.lmp"));
  ASSERT_TRUE(python_archive(*this, "bz.zip",
                             "z.writestr(\"a.lmp\", open(\"x.lmp\", \"rb\").read(), "
                             "zipfile.ZIP_BZIP2)\n"
                             "z.write(\"x.lmp\", \"b.lmp\")"));
  const RunResult json = run({"--json", "crc.zip", "locked.zip", "bz.zip"});
  EXPECT_EQ(json.status, 1);
  const std::vector<std::string> lines = json_without_names(json.output);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], R"({"error":"damaged archive member"})");
  EXPECT_EQ(lines[1], R"({"error":"an encrypted archive member, which this tool does not read"})");
  EXPECT_EQ(
      lines[2],
      R"({"error":"an archive member compressed with bzip2, which this tool does not read"})");
  EXPECT_TRUE(lines[3].starts_with(R"({"size":6138,)"));
  EXPECT_TRUE(json.output.starts_with(R"({"file":"crc.zip","member":"x.lmp","error":)"));
  EXPECT_EQ(
      json.errors,
      "veldrix: CRC.ZIP:X.LMP: damaged archive member\n"
      "veldrix: LOCKED.ZIP:X.LMP: an encrypted archive member, which this tool does not read\n"
      "veldrix: BZ.ZIP:A.LMP: an archive member compressed with bzip2, which this tool does "
      "not read\n");
  // Nothing of the damaged member is printed but its note, with --tics too.
  const RunResult tics = run({"--tics", "crc.zip"});
  EXPECT_EQ(tics.status, 1);
  EXPECT_EQ(tics.output, "Error       : CRC.ZIP:X.LMP: damaged archive member\r\n");
}

// A self-extracting archive: a program, then the archive zip made, its offsets as zip wrote them
// or adjusted for the program by zip -A (which leaves a ZIP64 archive alone). Each demo inside
// reads as it does alone.
TEST_F(Archives, SelfExtractingArchivesReadAsTheirDemos) {
  if (!installed("zip")) GTEST_SKIP() << "zip is not installed";
  put("x.lmp", read_file(examples / "FD1DEMO1.LMP"));
  put("y.lmp", read_file(examples / "FD2DEMO2.LMP"));
  put("program",
      "\x7f"
      "ELF" +
          std::string(2000, '\0') + "#!/bin/sh\nexec unzip \"$0\"\n");
  ASSERT_TRUE(shell("zip -q a.zip x.lmp y.lmp && zip -q -fz big.zip x.lmp y.lmp && mkdir dl"));
  ASSERT_TRUE(
      shell("cat program a.zip > dl/moved.zip && cp dl/moved.zip dl/adjusted.zip && "
            "zip -q -A dl/adjusted.zip && cat program big.zip > dl/zip64.zip"));
  EXPECT_NE(file("dl/adjusted.zip"), file("dl/moved.zip"));

  const RunResult json = run({"--json", "dl"});
  ASSERT_EQ(json.status, 0) << json.errors;
  EXPECT_EQ(members_of(json.output),
            (std::vector<std::string>{"x.lmp", "y.lmp", "x.lmp", "y.lmp", "x.lmp", "y.lmp"}));
  EXPECT_TRUE(json.output.starts_with(R"({"file":"dl/adjusted.zip","member":"x.lmp",)"));
  const RunResult plain = run({"--json", "x.lmp", "y.lmp", "x.lmp", "y.lmp", "x.lmp", "y.lmp"});
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(json_without_names(json.output), json_without_names(plain.output));
}

TEST_F(Archives, FirstFormReadsTheOneDemoInsideAndPatchesNone) {
  if (!installed("zip")) GTEST_SKIP() << "zip is not installed";
  put("x.lmp", read_file(examples / "FD1DEMO1.LMP"));
  put("y.lmp", read_file(examples / "FD2DEMO2.LMP"));
  ASSERT_TRUE(shell("zip -q one.zip x.lmp && zip -q two.zip x.lmp y.lmp"));
  const std::string plain = run({"x"}).output;
  const RunResult one = run({"one.zip"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.errors, "");
  const std::string plain_name = "File Name   : X.LMP,";
  std::string expected = plain;
  expected.replace(expected.find(plain_name), plain_name.size(), "File Name   : ONE.ZIP:X.LMP,");
  EXPECT_EQ(one.output, expected);

  const RunResult two = run({"two.zip"});
  EXPECT_EQ(two.status, 1);
  EXPECT_EQ(two.output, trap_for("TWO.ZIP"));
  EXPECT_EQ(two.errors,
            "veldrix: TWO.ZIP: a zip archive of 2 demos: read them with --stats or --json\n");

  const std::string before = file("one.zip");
  for (const std::vector<std::string>& patch :
       {std::vector<std::string>{"one.zip", "-WARP", "3"}, {"one.zip", "-VIEW"}}) {
    const RunResult refused = run(patch);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(
        refused.errors,
        "veldrix: ONE.ZIP: a demo inside a zip archive cannot be patched: extract it first\n");
    EXPECT_TRUE(refused.output.ends_with(trap_for("ONE.ZIP")));
  }
  EXPECT_EQ(file("one.zip"), before);
}

}  // namespace
}  // namespace veldrix::testing
