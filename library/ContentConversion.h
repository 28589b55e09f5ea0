#pragma once
// How the content of an element turns into a number. Every conversion reads what it can from
// the start of the text and ignores the rest; numbers are always read in the "C" locale.

#include <cstdint>
#include <string>
#include <vector>

namespace fz {

// White space, an optional sign and decimal digits up to the first other byte; 0 without digits.
// Values beyond the 32-bit range stop at its ends.
int32_t readInteger(const std::string& text);

// A decimal real number after white space as a 32-bit float (beyond its range, its largest
// value); 0 without one, also for "nan", "inf" and numbers too large to be finite.
float readReal(const std::string& text);

// White space, an optional sign and decimal digits read as an unsigned 64-bit number (a minus
// sign negates it modulo 2^64); values beyond the range stop at its largest value.
uint64_t readUnsigned(const std::string& text);

// True only for the text "true", ignoring ASCII case, with nothing around it.
bool readBoolean(const std::string& text);

// Every decimal number in the text, in order, as 32-bit floats; any byte that cannot start a
// number separates them, so "1,2;3" and "1 2 3" give the same list.
std::vector<float> readNumberList(const std::string& text);

}  // namespace fz
