#pragma once

#include <string>
#include <string_view>

#include "console/console_writer.hpp"

namespace veldrix::app {

inline constexpr std::string_view program_name = "VELDRIX";
// The version text is this prefix and version_number, which comes from project(VERSION) in
// CMakeLists.txt through the generated common/version.hpp: "v1.12" today.
inline constexpr std::string_view version_prefix = "v";
inline constexpr std::string_view credit_text = "the VELDRIX developers";

// Program name and version: what "--VERSION" prints.
std::string version_line();

// Program name, version and credit as one line.
void print_credit_line(console::ConsoleWriter& console);

// Prints the usage screen: the syntax, the options of both forms and the credit line.
void print_usage_screen(console::ConsoleWriter& console);

// The three lines that close a report.
void print_trailer(console::ConsoleWriter& console);

}  // namespace veldrix::app
