// The BMP pictures of resources/pictures/ compiled into the program.
#pragma once
#include <cstdint>
#include <span>

// The bytes of the picture with this resource name ("ZULCOVER", "ZULINFO"), a whole BMP
// file (resources/pictures/<name in lower case>.bmp); empty for an unknown name.
std::span<const std::uint8_t> EmbeddedPicture(const char* name);
