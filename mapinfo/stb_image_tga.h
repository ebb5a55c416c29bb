#pragma once

// stb_image (Debian's libstb-dev), built from its header with its TGA reader only, as a
// static copy in each source file that includes this one: mapinfo/tga_decode.cpp, and the
// benchmark that measures stb_image's own decode as the floor of ours. The header is
// third-party code: its warnings are not ours to fix.

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// MaxTgaSide (mapinfo/tga_decode.h), as a literal for the preprocessor.
#define STBI_MAX_DIMENSIONS 1024
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop
