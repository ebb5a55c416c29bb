/*
 * Produces a test ADPCM stream by running the prediction that compress/adpcm.h defines on every
 * candidate code. The stream starts with a zero byte, the shift and one raw sample per channel.
 * From then on each channel's predicted value and step index move on with each byte written, so
 * later codes build on the lossy prediction and not on the input.
 */
#include "tests/support/adpcm_encoder.h"

#include "compress/adpcm.h"

#include <array>
#include <cstdlib>

namespace tolvane::test {
namespace {

using namespace adpcm;

constexpr uint8_t RepeatSample = 0x80;
constexpr uint8_t RaiseStep = 0x81;
constexpr uint8_t Negative = 0x40;
constexpr uint8_t Magnitudes = 0x40; // sample codes per sign
constexpr uint8_t Largest = 0x3F;    // the magnitude that adds every fraction of the step
constexpr int32_t RaiseStepBy = 8;
constexpr int32_t MaxStepIndex = 88;

// The sample code, of the sign that moves toward target, whose prediction comes closest.
uint8_t closestCode(const AdpcmChannel& channel, int32_t target, uint32_t shift) {
    const uint8_t sign = target < channel.predicted ? Negative : 0;
    uint8_t best = sign;
    for (uint8_t magnitude = 1; magnitude < Magnitudes; ++magnitude) {
        const auto code = static_cast<uint8_t>(sign | magnitude);
        // The strict comparison keeps the smaller magnitude when two codes come equally close.
        if (std::abs(predictSample(channel, code, shift) - target) <
            std::abs(predictSample(channel, best, shift) - target)) {
            best = code;
        }
    }
    return best;
}

} // namespace

std::vector<uint8_t> encodeAdpcm(std::span<const uint8_t> pcm, uint32_t channels, uint8_t shift) {
    const size_t sampleCount = pcm.size() / 2;
    auto sampleAt = [&](size_t i) {
        return static_cast<int32_t>(static_cast<int16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8));
    };
    std::vector<uint8_t> stream = {0, shift};
    std::array<AdpcmChannel, 2> state{};
    for (uint32_t ch = 0; ch < channels && ch < sampleCount; ++ch) {
        state[ch] = {sampleAt(ch), InitialStepIndex};
        stream.push_back(pcm[2 * ch]);
        stream.push_back(pcm[2 * ch + 1]);
    }
    for (size_t i = channels; i < sampleCount; ++i) {
        AdpcmChannel& channel = state[i % channels];
        const int32_t target = sampleAt(i);
        // A repeat lowers the step index by one, so at index 0 an equal sample goes through
        // closestCode instead, which keeps the index from turning negative.
        if (target == channel.predicted && channel.stepIndex > 0) {
            stream.push_back(RepeatSample);
            --channel.stepIndex;
            continue;
        }
        uint8_t code = closestCode(channel, target, shift);
        const bool outOfReach =
            (code & Largest) == Largest && predictSample(channel, code, shift) != target;
        // At most one raise is made per sample. Index 80 can still rise to 88; from 81 on, the
        // sample settles for the largest code.
        if (outOfReach && channel.stepIndex + RaiseStepBy <= MaxStepIndex) {
            stream.push_back(RaiseStep);
            channel.stepIndex += RaiseStepBy;
            code = closestCode(channel, target, shift);
        }
        stream.push_back(code);
        channel.predicted = predictSample(channel, code, shift);
        channel.stepIndex = nextStepIndex(channel.stepIndex, code);
    }
    return stream;
}

} // namespace tolvane::test
