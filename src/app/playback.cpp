#include "app/playback.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/failure_reason.hpp"
#include "demo/game_names.hpp"
#include "platform/process.hpp"

namespace veldrix::app {

namespace {

using platform::joined_path;

// The most bytes of an engine's file that is read: its levels and analysis are a few lines.
constexpr std::size_t largest_engine_file = 1 << 20;
constexpr long long version_seconds = 10;

// A file's name, after the last '/' or '\'.
std::string_view file_name_of(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The folder a path stands in: "." for a bare name.
std::string folder_of(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return std::string(path.substr(0, 1));
  return std::string(path.substr(0, slash));
}

std::vector<std::string> folder_list(std::string_view list) {
  std::vector<std::string> folders;
  const char separator = platform::folder_list_separator();
  while (!list.empty()) {
    const std::size_t end = list.find(separator);
    const std::string_view folder = list.substr(0, end);
    if (!folder.empty()) folders.emplace_back(folder);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
  }
  return folders;
}

// The last line of the text that holds more than blanks, trailing blanks dropped.
std::string last_line(std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == ' ' ||
                       text[end - 1] == '\t')) {
      --end;
    }
    text = text.substr(0, end);
    const std::size_t start = text.find_last_of('\n');
    const std::string_view line = start == std::string_view::npos ? text : text.substr(start + 1);
    if (line.find_first_not_of(" \t\r") != std::string_view::npos) {
      return std::string(line.substr(line.find_first_not_of(" \t\r")));
    }
    if (start == std::string_view::npos) break;
    text = text.substr(0, start);
  }
  return {};
}

// The version in the engine's first line: the first word that is "v" and a digit on, without
// its "v"; else the word after the engine's name.
std::optional<std::string> version_in(std::string_view output) {
  const std::string_view line = output.substr(0, output.find('\n'));
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\r') ++end;
    const std::string_view word = line.substr(at, end - at);
    if (word.size() > 1 && (word[0] == 'v' || word[0] == 'V') && word[1] >= '0' && word[1] <= '9') {
      return std::string(word.substr(1));
    }
    at = end + 1;
  }
  return std::nullopt;
}

// A private folder for one run of the engine: its working folder and HOME inside, and the files
// that take its output beside them; removed, with all the engine left, when it goes.
class PlayFolder {
 public:
  static Outcome<PlayFolder> make() {
    Outcome<std::string> root = platform::make_private_folder("veldrix-play-");
    if (!root) return std::move(root).failure();
    PlayFolder folder(std::move(*root));
    for (const std::string& made : {folder.work(), folder.home()}) {
      if (Outcome<void> done = platform::make_folder(made); !done) {
        return std::move(done).failure();
      }
    }
    return folder;
  }
  PlayFolder(PlayFolder&& other) noexcept : root_(std::move(other.root_)) { other.root_.clear(); }
  PlayFolder& operator=(PlayFolder&&) = delete;
  ~PlayFolder() {
    if (!root_.empty()) platform::remove_folder(root_);
  }

  std::string work() const { return joined_path(root_, "work"); }
  std::string home() const { return joined_path(root_, "home"); }
  std::string output() const { return joined_path(root_, "output.txt"); }
  std::string errors() const { return joined_path(root_, "errors.txt"); }

 private:
  explicit PlayFolder(std::string root) : root_(std::move(root)) {}
  std::string root_;
};

platform::ProgramRun engine_run(const std::string& engine, const PlayFolder& folder,
                                std::vector<std::string> arguments, long long seconds) {
  platform::ProgramRun run;
  run.program = engine;
  run.arguments = std::move(arguments);
  run.folder = folder.work();
  run.environment = {{"HOME", folder.home()},
                     {"USERPROFILE", folder.home()},
                     {"XDG_CONFIG_HOME", joined_path(folder.home(), ".config")},
                     {"XDG_DATA_HOME", joined_path(folder.home(), ".local/share")},
                     {"SDL_VIDEODRIVER", "dummy"},
                     {"SDL_AUDIODRIVER", "dummy"}};
  run.output_file = folder.output();
  run.error_file = folder.errors();
  run.time_limit = std::chrono::seconds(seconds);
  return run;
}

// The IWADs a demo's game may be played with, the likeliest first, when its footer names none:
// the header tells Doom's episodes from Doom 2's maps only past E1 or past map 9, and Doom 2's
// demos are the more common of the rest.
std::vector<std::string> iwads_for(const demo::DemoHeader& header) {
  const std::string_view game = demo::game_name(header);
  if (game == "Doom") return {"doom.wad", "doomu.wad", "doom1.wad", "freedoom1.wad"};
  if (game == "Doom 2") return {"doom2.wad", "freedoom2.wad"};
  return {"doom2.wad", "freedoom2.wad", "doom.wad", "doomu.wad", "doom1.wad", "freedoom1.wad"};
}

// The words of a footer's command line that are passed on to the engine: all but those that name
// files or say how to play or record, which the play sets itself.
std::vector<std::string> passed_options(const std::vector<std::string>& options) {
  static constexpr std::array<std::string_view, 9> taking_argument = {
      "-record",  "-recordfromto", "-playdemo", "-timedemo", "-fastdemo",
      "-viddump", "-config",       "-save",     "-shotdir"};
  static constexpr std::array<std::string_view, 6> dropped = {
      "-levelstat", "-analysis", "-nodraw", "-nosound", "-nomusic", "-nowindow"};
  std::vector<std::string> passed;
  for (std::size_t at = 0; at < options.size(); ++at) {
    const std::string& word = options[at];
    if (std::find(taking_argument.begin(), taking_argument.end(), word) != taking_argument.end()) {
      while (at + 1 < options.size() && !options[at + 1].starts_with('-')) ++at;
      continue;
    }
    if (std::find(dropped.begin(), dropped.end(), word) != dropped.end()) continue;
    passed.push_back(word);
  }
  return passed;
}

}  // namespace

std::optional<Engine> find_engine(const PlaySettings& settings) {
  // A name with no folder in it is looked for on PATH as the shell would; dsda-doom is looked for
  // in /usr/games too, where Debian puts it.
  const auto on_path = [](std::string_view name, bool games) -> std::optional<std::string> {
    std::vector<std::string> folders =
        folder_list(platform::environment_variable("PATH").value_or(""));
    if (games) folders.emplace_back("/usr/games");
    for (const std::string& folder : folders) {
      if (const std::string candidate = joined_path(folder, name);
          platform::is_program(candidate)) {
        return platform::absolute_path(candidate);
      }
    }
    return std::nullopt;
  };
  std::optional<std::string> path;
  if (!settings.engine) {
    path = on_path(platform::program_file_name(engine_name), true);
  } else if (settings.engine->find_first_of("/\\") == std::string::npos) {
    path = on_path(*settings.engine, false);
  } else if (platform::is_program(*settings.engine)) {
    path = platform::absolute_path(*settings.engine);
  }
  if (!path) return std::nullopt;
  Engine engine{*path, std::nullopt};
  if (Outcome<PlayFolder> folder = PlayFolder::make(); folder) {
    const Outcome<platform::ProgramEnd> end =
        platform::run_program(engine_run(engine.path, *folder, {"-v"}, version_seconds));
    if (end && !end->timed_out) {
      engine.version =
          version_in(platform::read_small_file(folder->output(), largest_engine_file).value_or(""));
    }
  }
  return engine;
}

std::string no_engine_line(const PlaySettings& settings) {
  return "veldrix: " + settings.engine.value_or(engine_name) + ": not found; --engine names it\n";
}

std::vector<std::string> wad_folders(const PlaySettings& settings) {
  std::vector<std::string> folders = settings.wad_paths;
  if (const std::optional<std::string> folder = platform::environment_variable("DOOMWADDIR");
      folder && !folder->empty()) {
    folders.push_back(*folder);
  }
  for (std::string& folder :
       folder_list(platform::environment_variable("DOOMWADPATH").value_or(""))) {
    folders.push_back(std::move(folder));
  }
  return folders;
}

long long time_limit_seconds(long long tics) {
  // -fastdemo plays hundreds of times faster than the 35 tics a second of real time: a tenth of
  // the demo's own time, and ten seconds for the engine to start and end, is room enough.
  return 10 + (tics > 0 ? tics : 0) / 350;
}

stats::Playback play_demo(const Engine& engine, const std::vector<std::string>& folders,
                          const std::string& path, platform::OpenFile& file,
                          const demo::DemoContents& contents, const demo::DemoHeader& header) {
  stats::Playback playback;
  playback.engine = engine.path;
  playback.version = engine.version;

  std::vector<std::string> searched = folders;
  searched.push_back(folder_of(path));
  searched.emplace_back("/usr/share/games/doom");
  const auto find_wad = [&](std::string_view name) -> std::optional<std::string> {
    for (const std::string& folder : searched) {
      if (std::optional<std::string> found = platform::file_in_folder(folder, name)) {
        return platform::absolute_path(*found);
      }
    }
    return std::nullopt;
  };

  const demo::CommandWords none;
  const demo::CommandWords& words = contents.footer ? contents.footer->words : none;
  std::vector<std::string> arguments;
  std::optional<std::string> iwad;
  if (const std::optional<std::string_view> named = demo::iwad_file_name(words)) {
    iwad = find_wad(*named);
    if (!iwad) playback.note = "missing WAD " + std::string(*named);
  } else {
    // The first folder that holds an IWAD of the game gives it, so that a --wad-path folder can
    // settle a demo the header leaves open.
    const std::vector<std::string> candidates = iwads_for(header);
    for (const std::string& folder : searched) {
      for (const std::string& candidate : candidates) {
        if (const std::optional<std::string> found = platform::file_in_folder(folder, candidate)) {
          iwad = platform::absolute_path(*found);
          break;
        }
      }
      if (iwad) break;
    }
    if (!iwad) playback.note = "missing WAD " + candidates.front();
  }
  if (playback.note) return playback;
  arguments = {"-iwad", *iwad};
  for (const auto& [option, names] : {std::pair{"-file", &words.files}, {"-deh", &words.deh}}) {
    if (names->empty()) continue;
    arguments.emplace_back(option);
    for (const std::string& name : *names) {
      const std::optional<std::string> found = find_wad(file_name_of(name));
      if (!found) {
        playback.note = "missing WAD " + std::string(file_name_of(name));
        return playback;
      }
      arguments.push_back(*found);
    }
  }
  if (words.complevel) {
    arguments.emplace_back("-complevel");
    arguments.push_back(*words.complevel);
  }
  for (std::string& option : passed_options(words.options)) arguments.push_back(std::move(option));
  // The demo is played from a copy in the working folder, under a name of the play's own.
  const std::string demo_copy = "demo.lmp";
  for (const char* word : {"-fastdemo", demo_copy.c_str(), "-nodraw", "-nosound", "-nomusic",
                           "-levelstat", "-analysis"}) {
    arguments.emplace_back(word);
  }
  playback.command.push_back(engine.path);
  playback.command.insert(playback.command.end(), arguments.begin(), arguments.end());

  Outcome<PlayFolder> folder = PlayFolder::make();
  if (!folder) {
    playback.note = "no private folder: " + folder.failure().reason;
    return playback;
  }
  {
    const Outcome<std::uint64_t> length = file.length();
    std::vector<std::uint8_t> bytes(length ? static_cast<std::size_t>(*length) : 0);
    const Outcome<void> read = length ? file.read_at(0, bytes) : Outcome<void>(length.failure());
    const Outcome<void> written =
        read ? platform::write_new_file(joined_path(folder->work(), demo_copy), bytes) : read;
    if (!written) {
      playback.note = "the demo cannot be copied: " + written.failure().reason;
      return playback;
    }
  }
  const long long seconds = time_limit_seconds(header.tics);
  const Outcome<platform::ProgramEnd> end =
      platform::run_program(engine_run(engine.path, *folder, arguments, seconds));
  if (!end) {
    playback.note = std::string(engine_name) + " cannot be run: " + end.failure().reason;
    return playback;
  }
  if (end->timed_out) {
    playback.note = "timed out after " + std::to_string(seconds) + " s";
    return playback;
  }
  const std::optional<std::string> analysis =
      platform::read_small_file(joined_path(folder->work(), "analysis.txt"), largest_engine_file);
  const std::optional<std::string> levels =
      platform::read_small_file(joined_path(folder->work(), "levelstat.txt"), largest_engine_file);
  if (analysis) playback.analysis = stats::read_analysis(*analysis);
  if (levels) playback.levels = stats::read_level_stats(*levels);
  if (end->exit_code != 0 || !analysis) {
    std::string said =
        last_line(platform::read_small_file(folder->errors(), largest_engine_file).value_or(""));
    if (said.empty()) {
      said =
          last_line(platform::read_small_file(folder->output(), largest_engine_file).value_or(""));
    }
    std::string note = end->exit_code != 0 ? std::string(engine_name) + " exited with status " +
                                                 std::to_string(end->exit_code)
                                           : std::string(engine_name) + " wrote no analysis.txt";
    if (!said.empty()) note += ": " + said;
    playback.note = std::move(note);
  }
  return playback;
}

std::optional<PlayRun> start_play(const InputRequest& request, console::ByteSink& diagnostics) {
  if (!request.play) return std::nullopt;
  const PlaySettings settings{request.engine, request.wad_paths};
  PlayRun play{find_engine(settings), wad_folders(settings)};
  if (!play.engine) (void)diagnostics.write(no_engine_line(settings));
  return play;
}

std::optional<stats::Playback> playback_of(const std::optional<PlayRun>& play,
                                           const NamedDemo& demo, platform::OpenFile& file,
                                           const demo::DemoContents& contents,
                                           const demo::DemoHeader& header, std::string& errors) {
  if (!play || !play->engine) return std::nullopt;
  stats::Playback playback =
      play_demo(*play->engine, play->folders, file.found_as(demo.name), file, contents, header);
  if (playback.note) errors += diagnostic_line(demo.shown, "playback: " + *playback.note);
  return playback;
}

}  // namespace veldrix::app
