#pragma once

#include <cstdint>

namespace tolvane {

// Decode ADPCM-coded sectors of 16-bit samples: mask bit 0x40 for one channel, 0x80 for two
// interleaved channels. *outLength: capacity on entry, bytes written on return (always even).
// There is no failure result: every code byte is valid. Decoding stops when the input ends or
// fewer than two bytes of room remain. An input shorter than its header and initial samples
// yields the initial samples it holds whole, and nothing more.
void decompressAdpcmMono(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength);
void decompressAdpcmStereo(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength);

// The decoder behind both: returns the number of bytes written to out, at most capacity.
// channels is 1 or 2.
uint32_t decodeAdpcm(uint8_t* out, uint32_t capacity, const uint8_t* in, uint32_t inLength,
                     uint32_t channels);

// The prediction step, shared with the round-trip encoder of the tests so that it tracks the
// decoder's state exactly. Nothing else uses these.
namespace adpcm {

inline constexpr int32_t InitialStepIndex = 44;

struct AdpcmChannel {
    int32_t predicted; // last sample, within -32768 to 32767
    int32_t stepIndex; // 0 to 88
};

// The sample that a sample code (below 0x80) predicts from the channel's state; shift is the
// stream's shift (0 to 31).
int32_t predictSample(const AdpcmChannel& channel, uint8_t code, uint32_t shift);

// The step index that follows a sample code.
int32_t nextStepIndex(int32_t stepIndex, uint8_t code);

} // namespace adpcm
} // namespace tolvane
