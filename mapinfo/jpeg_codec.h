#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

// Decodes the JPEG stream of length bytes at stream into destination, which holds capacity
// bytes, with libjpeg's defaults (a four-component stream hands its four stored components of
// each pixel through unchanged). Rows are written one after the other from destination's first
// byte, each output width x output components bytes long.
//
// Returns the decoded image's size in bytes (output width x output height x output
// components). Returns 0 and writes nothing when the stream is empty or its image would not fit
// in capacity; returns 0 after a fatal decoder error, leaving the rows already decoded in
// destination. libjpeg's messages never reach standard error: when message is given it
// receives the first one of this decode (a fatal error, or a warning such as corrupt data in a
// stream that still decoded), empty when there was none.
//
// The stream is fed from memory: every request for input is answered with the whole stream
// from its first byte, so a stream that ends early is read again from its start, which the
// decoder ends with an error at the repeated start marker. A stream that would be read more
// than twice (a damaged marker length can skip the start marker on every round) is followed by
// an end-of-image marker instead, so decoding always ends.
size_t decodeJpeg(const uint8_t* stream, size_t length, uint8_t* destination, size_t capacity,
                  std::string* message = nullptr);

// The image of width x height pixels at rgb (rows top-down, each width x 3 bytes: red, green,
// blue) as a baseline JPEG stream of the given quality (1 to 100, as libjpeg's scale goes).
// Empty when rgb is null, a side is 0 or past libjpeg's largest, or the encoder fails; no
// message reaches standard error.
std::vector<uint8_t> encodeJpeg(const uint8_t* rgb, size_t width, size_t height, int quality);

} // namespace tolvane
