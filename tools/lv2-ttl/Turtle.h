#pragma once
// The pieces of Turtle text the bundle's files are written with.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fz::lv2ttl {

// A decimal literal that reads back as exactly this float: the fewest digits after the point
// that do, always with a point ("4.0"), never with an exponent.
std::string turtleNumber(float value);
// A quoted string literal.
std::string turtleString(std::string_view text);
// Bytes as base64 text, for an xsd:base64Binary literal.
std::string base64(const uint8_t* bytes, size_t size);

// The prefixes every file of the bundle declares.
std::string turtlePrefixes();

}  // namespace fz::lv2ttl
