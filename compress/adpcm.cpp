#include "compress/adpcm.h"

#include <algorithm>
#include <array>

// Format notes.
//
// A sector starts with a reserved byte, a shift byte (low five bits used) and one initial
// sample per channel (signed 16-bit little-endian, channel 0 first); the initial samples are
// output as they stand. Every later byte is one code, alternating between the channels with
// two of them, channel 0 first. A code below 0x80 is a sample: bits 0 to 5 select fractions
// of the current step size (step, step/2 ... step/32) that add up, with step >> shift, to the
// difference from the predicted sample; bit 6 makes the difference negative. The step index
// then moves by an amount read from the code's low five bits. A code from 0x80 on is a
// control code: 0x80 repeats the predicted sample and lowers the step index by one, 0x81 and
// 0x82 raise or lower it by eight and keep the next code on the same channel, and the rest
// only use up the channel's turn. The output is the samples as signed 16-bit little-endian
// values, interleaved like the codes.

namespace tolvane {
namespace adpcm {
namespace {

constexpr uint32_t MaxChannels = 2;
constexpr uint32_t HeaderSize = 2;   // reserved byte, shift byte
constexpr uint32_t ShiftMask = 0x1F; // only the low five bits of the shift byte count
constexpr int32_t MaxStepIndex = 88;
constexpr int32_t StepIndexJump = 8; // move of the control codes 0x81 and 0x82
constexpr int32_t MinSample = -32768;
constexpr int32_t MaxSample = 32767;

constexpr uint8_t ControlFlag = 0x80;     // the code is a control code
constexpr uint8_t NegativeFlag = 0x40;    // a sample code's difference is subtracted
constexpr uint8_t AdjustIndexMask = 0x1F; // bits of a sample code that pick the index change
enum ControlCode : uint8_t {
    RepeatSample = 0, // lower the step index by one and output the predicted sample again
    RaiseStep = 1,    // raise the step index by eight; the next code is for the same channel
    LowerStep = 2,    // lower the step index by eight; the next code is for the same channel
};

// Step sizes of IMA ADPCM, indexed by step index 0 to 88.
constexpr std::array<int32_t, MaxStepIndex + 1> StepSizeTable = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767,
};

// Change of the step index after a sample code, indexed by the code's low five bits.
constexpr std::array<int32_t, 32> IndexAdjustTable = {
    -1, 0, -1, 4, -1, 2, -1, 6, -1, 1, -1, 5, -1, 3, -1, 7,
    -1, 1, -1, 5, -1, 3, -1, 7, -1, 2, -1, 4, -1, 6, -1, 8,
};

// Reads the input in order. Invariant: never reads at or past inLength.
struct ByteReader {
    const uint8_t* in; // the stream
    uint32_t inLength; // its length in bytes
    uint32_t position; // next byte to read, at most inLength

    bool holds(uint32_t bytes) const { return inLength - position >= bytes; }
    uint8_t take() { return in[position++]; }
    int32_t takeSample() {
        const auto low = take();
        return static_cast<int16_t>(static_cast<uint16_t>(low | take() << 8));
    }
};

// Writes samples in order. Invariant: never writes at or past capacity.
struct SampleWriter {
    uint8_t* out;      // the output
    uint32_t capacity; // its length in bytes
    uint32_t written;  // bytes written, always even

    // Writes one sample; false, writing nothing, when fewer than two bytes of room remain.
    bool put(int32_t sample) {
        if (capacity - written < 2) {
            return false;
        }
        out[written++] = static_cast<uint8_t>(sample);
        out[written++] = static_cast<uint8_t>(sample >> 8);
        return true;
    }
};

// The sample that a sample code predicts; the decoding loop's copy of predictSample.
inline int32_t predict(const AdpcmChannel& channel, uint8_t code, uint32_t shift) {
    // The six terms are independent of each other, so that they add up in parallel.
    const int32_t step = StepSizeTable[channel.stepIndex];
    auto term = [code, step](int bit) { return (code >> bit & 1) != 0 ? step >> bit : 0; };
    const int32_t difference =
        (step >> shift) + term(0) + term(1) + term(2) + term(3) + term(4) + term(5);
    const int32_t signedDifference = (code & NegativeFlag) != 0 ? -difference : difference;
    return std::clamp(channel.predicted + signedDifference, MinSample, MaxSample);
}

} // namespace

int32_t predictSample(const AdpcmChannel& channel, uint8_t code, uint32_t shift) {
    return predict(channel, code, shift);
}

int32_t nextStepIndex(int32_t stepIndex, uint8_t code) {
    return std::clamp(stepIndex + IndexAdjustTable[code & AdjustIndexMask], 0, MaxStepIndex);
}

} // namespace adpcm

using namespace adpcm;

uint32_t decodeAdpcm(uint8_t* out, uint32_t capacity, const uint8_t* in, uint32_t inLength,
                     uint32_t channels) {
    SampleWriter writer{out, capacity, 0};
    ByteReader reader{in, inLength, 0};
    if (channels == 0 || channels > MaxChannels || !reader.holds(HeaderSize)) {
        return 0;
    }
    reader.take(); // reserved
    const uint32_t shift = reader.take() & ShiftMask;

    std::array<AdpcmChannel, MaxChannels> state{};
    for (uint32_t ch = 0; ch < channels; ++ch) {
        if (!reader.holds(2)) {
            return writer.written;
        }
        state[ch] = {reader.takeSample(), InitialStepIndex};
        if (!writer.put(state[ch].predicted)) {
            return writer.written;
        }
    }

    const bool stereo = channels == 2;
    uint32_t ch = channels - 1;
    while (reader.holds(1)) {
        if (stereo) {
            ch ^= 1;
        }
        const uint8_t code = reader.take();
        AdpcmChannel& channel = state[ch];
        if ((code & ControlFlag) == 0) {
            channel.predicted = predict(channel, code, shift);
            if (!writer.put(channel.predicted)) {
                return writer.written;
            }
            channel.stepIndex = nextStepIndex(channel.stepIndex, code);
            continue;
        }
        switch (code & ~ControlFlag) {
        case RepeatSample:
            channel.stepIndex = std::max(channel.stepIndex - 1, 0);
            if (!writer.put(channel.predicted)) {
                return writer.written;
            }
            break;
        case RaiseStep:
            channel.stepIndex = std::min(channel.stepIndex + StepIndexJump, MaxStepIndex);
            ch ^= stereo ? 1 : 0;
            break;
        case LowerStep:
            channel.stepIndex = std::max(channel.stepIndex - StepIndexJump, 0);
            ch ^= stereo ? 1 : 0;
            break;
        default:
            break;
        }
    }
    return writer.written;
}

void decompressAdpcmMono(uint8_t* out, uint32_t* outLength, const uint8_t* in, uint32_t inLength) {
    *outLength = decodeAdpcm(out, *outLength, in, inLength, 1);
}

void decompressAdpcmStereo(uint8_t* out, uint32_t* outLength, const uint8_t* in,
                           uint32_t inLength) {
    *outLength = decodeAdpcm(out, *outLength, in, inLength, 2);
}

} // namespace tolvane
