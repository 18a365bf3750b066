// A fraction to two decimals, as --stats shows it and --json writes it.
#pragma once

namespace veldrix::json {

// The double nearest the value's nearest hundredth, an exact half going to the even one: the
// digits --stats shows, read back ("-0.00" as 0). A value with more hundredths than 64 bits
// hold, an infinity or NaN is left as it is.
double two_decimals(double value);

}  // namespace veldrix::json
