#include "console/stats_report.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <string>

#include "demo/demo_footer.hpp"
#include "demo/game_names.hpp"

namespace veldrix::console {

namespace {

constexpr std::size_t label_width = 12;
constexpr int decimals = 2;

// One line of figures made in place: the label padded to its width, a colon, then the value's
// pieces, each number with its sign position. Such a line holds a label, numbers and short words
// only, so it always fits.
class FigureLine {
 public:
  explicit FigureLine(std::string_view label) {
    add(label);
    std::fill(characters_.begin() + static_cast<std::ptrdiff_t>(size_),
              characters_.begin() + label_width, ' ');
    size_ = label_width;
    characters_[size_++] = ':';
  }

  FigureLine& add(std::string_view text) {
    std::copy(text.begin(), text.end(), characters_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += text.size();
    return *this;
  }

  // The number's text, its sign position (a blank) first, padded with blanks on the left to width
  // (four at the most).
  FigureLine& number(std::uint64_t value, std::size_t width = 0) {
    const NumberText text(static_cast<std::int64_t>(value));
    const std::string_view shown = text.view();
    constexpr std::string_view blanks = "    ";
    if (shown.size() < width) add(blanks.substr(0, width - shown.size()));
    return add(shown);
  }

  // Two decimals, the nearest (an exact half to the even neighbour), after a blank; no minus
  // sign on a value that rounds to zero.
  FigureLine& decimal(double value) {
    // Room for every fraction a demo's figures can reach: below 2^64 in magnitude, 20 digits.
    std::array<char, 32> text;
    const auto end =
        std::to_chars(text.begin(), text.end(), value, std::chars_format::fixed, decimals).ptr;
    const std::string_view shown(text.data(), static_cast<std::size_t>(end - text.data()));
    return add(" ").add(shown == "-0.00" ? shown.substr(1) : shown);
  }

  void print(ConsoleWriter& console) const { console.print_text(view(), PrintEnding::end_line); }

 private:
  std::string_view view() const { return {characters_.data(), size_}; }

  // A label of 12, a colon and 2 numbers of 21 with the words between them, with room to spare.
  std::array<char, 96> characters_;
  std::size_t size_ = 0;
};

// "Label       :" and a text of any length, which starts with its blank.
void print_line(ConsoleWriter& console, std::string_view label, std::string_view value) {
  std::string line(label);
  line.resize(label_width, ' ');
  line += ':';
  line += value;
  console.print_text(line, PrintEnding::end_line);
}

void print_count(ConsoleWriter& console, std::string_view label, std::uint64_t count) {
  FigureLine(label).number(count).print(console);
}

// A short word: yes or no, a verdict.
void print_word(ConsoleWriter& console, std::string_view label, std::string_view word) {
  FigureLine(label).add(" ").add(word).print(console);
}

std::string_view yes_no(bool value) {
  return value ? "Yes" : "No";
}

void print_decimal(ConsoleWriter& console, std::string_view label, std::optional<double> value) {
  FigureLine line(label);
  if (value) {
    line.decimal(*value);
  } else {
    line.add(" none");
  }
  line.print(console);
}

void print_percent(ConsoleWriter& console, std::string_view label,
                   std::optional<std::uint64_t> percent) {
  FigureLine line(label);
  if (percent) {
    line.number(*percent).add("%");
  } else {
    line.add(" none");
  }
  line.print(console);
}

void print_presses(ConsoleWriter& console, std::string_view label, const stats::Presses& presses) {
  FigureLine(label)
      .number(presses.presses)
      .add(" presses,")
      .number(presses.one_tic)
      .add(" one-tic")
      .print(console);
}

// The total on the label line, then a line for each value counted: the value right-aligned in
// four columns, or "slot N" for a slot table.
void print_table(ConsoleWriter& console, std::string_view label,
                 std::span<const std::uint64_t> table, bool slots = false) {
  std::uint64_t sum = 0;
  for (const std::uint64_t count : table) sum += count;
  print_count(console, label, sum);
  for (std::size_t value = 0; value < table.size(); ++value) {
    if (table[value] == 0) continue;
    FigureLine row("");
    if (slots) {
      row.add(" slot").number(value);
    } else {
      row.number(value, 4);
    }
    row.add(" x").number(table[value]).print(console);
  }
}

std::string_view verdict_text(stats::SignatureVerdict verdict) {
  switch (verdict) {
    case stats::SignatureVerdict::valid:
      return "valid";
    case stats::SignatureVerdict::invalid:
      return "invalid";
    case stats::SignatureVerdict::none:
      break;
  }
  return "none";
}

std::string mouselook_text(const stats::Mouselook& mouselook) {
  if (!mouselook.lump && !mouselook.look_actions) return "No";
  std::string text = "Yes (";
  if (mouselook.lump) text += "MLOOK lump";
  if (mouselook.lump && mouselook.look_actions) text += ", ";
  if (mouselook.look_actions) text += "look actions";
  return text + ")";
}

void print_actions(ConsoleWriter& console, const stats::ActionCounts& actions) {
  print_count(console, "DSDA jumps", actions.jumps);
  print_table(console, "DSDA saves", actions.saves.counts(), true);
  print_table(console, "DSDA loads", actions.loads.counts(), true);
  print_count(console, "DSDA god", actions.god);
  print_count(console, "DSDA noclip", actions.noclip);
  print_count(console, "DSDA looks", actions.looks);
}

void print_player(ConsoleWriter& console, const stats::PlayerStatistics& player,
                  bool action_bytes) {
  console.print_text("", PrintEnding::end_line);
  FigureLine("Player")
      .number(player.player + 1u)
      .add(" - ")
      .add(demo::player_colour(player.player))
      .print(console);
  print_count(console, "Tics", player.tics);
  print_count(console, "Moving tics", player.moving_tics);
  print_percent(console, "SR40", stats::percent_of_moving(player, player.sr40));
  print_percent(console, "SR45", stats::percent_of_moving(player, player.sr45));
  print_percent(console, "SR50", stats::percent_of_moving(player, player.sr50));
  print_word(console, "Turbo", yes_no(player.turbo));
  print_word(console, "Stroller", yes_no(player.stroller));
  print_count(console, "SR50 turns", player.sr50_on_turns);
  print_presses(console, "Use", player.use);
  print_presses(console, "Fire", player.fire);
  print_presses(console, "Weapon", player.weapon);
  print_decimal(console, "Turn average", stats::average_turn(player));
  print_decimal(console, "Turn std dev", stats::turn_deviation(player));
  print_table(console, "One-tic turn", player.one_tic_turns);
  print_table(console, "Sudden start", player.sudden_turn_starts);
  print_table(console, "Sudden end", player.sudden_turn_ends);
  print_table(console, "Bad SR", player.bad_straferun);
  FigureLine("Bad SR cost").decimal(player.bad_straferun_cost).print(console);
  print_count(console, "Pauses", player.pauses);
  print_table(console, "Saves", player.saves, true);
  print_count(console, "Loads", player.loads);
  print_count(console, "Restarts", player.restarts);
  print_count(console, "Joins", player.joins);
  if (action_bytes) print_actions(console, player.actions);
  print_table(console, "Run", player.run);
  print_table(console, "Strafe", player.strafe);
  print_table(console, "Turn", player.turn);
}

}  // namespace

void print_statistics(ConsoleWriter& console, const stats::DemoStatistics& statistics) {
  print_word(console, "Signature", verdict_text(statistics.signature.verdict));
  if (statistics.signature.features) {
    const std::string names = demo::footer_text(
        std::span(reinterpret_cast<const std::uint8_t*>(statistics.signature.features->data()),
                  statistics.signature.features->size()));
    print_line(console, "Features", " " + (names.empty() ? std::string("none") : names));
  }
  print_word(console, "Mouselook", mouselook_text(statistics.mouselook));
  for (const stats::PlayerStatistics& player : statistics.players) {
    print_player(console, player, statistics.action_bytes);
  }
}

}  // namespace veldrix::console
