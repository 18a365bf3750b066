// dsda-doom's signature of a demo: its FEATURES lump names what was used while recording, and
// signs the demo with an MD5 that stops matching once a byte of the demo is changed.
#pragma once

#include <optional>
#include <string>

#include "common/md5.hpp"

namespace veldrix::stats {

enum class SignatureVerdict { none, valid, invalid };

struct DsdaSignature {
  // The feature names of the lump's first line, comma-separated; empty for dsda-doom's "none"
  // placeholder ("Tachyeres pteneres"). Absent without a FEATURES lump.
  std::optional<std::string> features;
  SignatureVerdict verdict = SignatureVerdict::none;
};

// The lump's text (up to its first NUL) is the names, "\n0x", the feature bitmap in hex (16 digits
// from dsda-doom 0.25.6, 32 from later builds: any even count), "-" and the MD5 in 32 lower-case
// digits. The MD5 is that of the demo, whose bytes from the file's start through the end marker
// demo_hash was given, followed by the bitmap's bytes least significant first. No lump, or an empty
// one, gives no verdict; a lump of any other shape is invalid.
DsdaSignature check_signature(const std::optional<std::string>& features_lump, Md5 demo_hash);

}  // namespace veldrix::stats
