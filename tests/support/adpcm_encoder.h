#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tolvane::test {

// Codes signed 16-bit little-endian samples (interleaved, channel 0 first, with two
// channels; an odd last byte is dropped) as one ADPCM stream for the decoder of mask bit
// 0x40 (one channel) or 0x80 (two channels). Each sample takes the code whose prediction
// comes closest; a sample equal to the prediction is coded as a repeat, and a jump beyond
// the reach of the current step raises the step index first. Lossy: decoding gives samples
// near the input, not the input.
std::vector<uint8_t> encodeAdpcm(std::span<const uint8_t> pcm, uint32_t channels,
                                 uint8_t shift = 4);

} // namespace tolvane::test
