#pragma once

#include <string>
#include <string_view>

#include "common/joined_text.hpp"
#include "common/version.hpp"
#include "console/console_writer.hpp"

namespace veldrix::app {

inline constexpr std::string_view program_name = "VELDRIX";
// The version text is this prefix and version_number, which comes from project(VERSION) in
// CMakeLists.txt through the generated common/version.hpp.
inline constexpr std::string_view version_prefix = "v";
inline constexpr std::string_view credit_text = "the VELDRIX developers";

inline constexpr std::string_view version_separator = " ";
inline constexpr std::string_view credit_separator = ", by ";

// Program name and version: what "--VERSION" prints.
inline constexpr std::string_view version_line =
    joined_text<program_name, version_separator, version_prefix, version_number>;

inline constexpr std::string_view syntax_start = "Syntax: ";
inline constexpr std::string_view syntax_end = " [FILENAME] [Options]";
// The usage screen's first line.
inline constexpr std::string_view syntax_line = joined_text<syntax_start, program_name, syntax_end>;

// Program name, version and credit as one line.
inline constexpr std::string_view credit_line =
    joined_text<program_name, version_separator, version_prefix, version_number, credit_separator,
                credit_text>;

// Prints the usage screen: the syntax, the options of both forms and the credit line.
void print_usage_screen(console::ConsoleWriter& console);

// The three lines that close a report.
void print_trailer(console::ConsoleWriter& console);

}  // namespace veldrix::app
