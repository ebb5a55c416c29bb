#include "thumbnailer/area_scale.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tolvane {
namespace {

// The longest side scaleToFit takes: the sums below stay within 64 bits up to it.
constexpr uint32_t MaxSide = 65535;

// How one output pixel of an axis covers the source pixels of that axis. Positions along the
// axis are counted in units of 1 / (source length x output length) of its length: source
// pixel s spans [s x outputLength, (s + 1) x outputLength) and output pixel o spans
// [o x sourceLength, (o + 1) x sourceLength). Every overlap is then a whole number, and the
// weights of one output pixel add up to the source length.
struct Coverage {
    uint32_t first = 0;            // the first source pixel covered
    std::vector<uint64_t> weights; // overlap with source pixels first, first + 1, ...; never 0
};

std::vector<Coverage> axisCoverage(uint32_t sourceLength, uint32_t outputLength) {
    std::vector<Coverage> coverage(outputLength);
    for (uint32_t o = 0; o < outputLength; ++o) {
        const uint64_t start = uint64_t{o} * sourceLength;
        const uint64_t end = start + sourceLength;
        Coverage& pixel = coverage[o];
        pixel.first = static_cast<uint32_t>(start / outputLength);
        for (uint64_t s = pixel.first; s * outputLength < end; ++s) {
            pixel.weights.push_back(std::min(end, (s + 1) * outputLength) -
                                    std::max(start, s * outputLength));
        }
    }
    return coverage;
}

// side x size / longSide, rounded to the nearest whole pixel, at least 1.
uint32_t scaledSide(uint32_t side, uint32_t longSide, uint32_t size) {
    const uint64_t rounded = (uint64_t{side} * size * 2 + longSide) / (uint64_t{longSide} * 2);
    return static_cast<uint32_t>(std::max<uint64_t>(rounded, 1));
}

// Weighted sums of one area: alpha x colour for red, green and blue, then alpha.
using Sums = std::array<uint64_t, 4>;

void addWeighted(Sums& sums, const uint8_t* pixel, uint64_t weight) {
    const uint64_t alphaWeight = weight * pixel[3];
    for (size_t channel = 0; channel < 3; ++channel) {
        sums[channel] += alphaWeight * pixel[channel];
    }
    sums[3] += alphaWeight;
}

// Colours are the alpha-weighted means; alpha is the plain mean over the area.
void storeMean(const Sums& sums, uint64_t area, uint8_t* pixel) {
    const uint64_t alphaSum = sums[3];
    for (size_t channel = 0; channel < 3; ++channel) {
        pixel[channel] =
            alphaSum == 0 ? 0 : static_cast<uint8_t>((sums[channel] + alphaSum / 2) / alphaSum);
    }
    pixel[3] = static_cast<uint8_t>((alphaSum + area / 2) / area);
}

} // namespace

PreviewImage scaleToFit(const PreviewImage& image, uint32_t size) {
    const size_t pixelCount = size_t{image.width} * image.height;
    if (size == 0 || image.width > MaxSide || image.height > MaxSide ||
        image.pixels.size() != pixelCount * PreviewImage::BytesPerPixel) {
        return {};
    }
    if (image.width <= size && image.height <= size) {
        return image;
    }
    const uint32_t longSide = std::max(image.width, image.height);
    PreviewImage scaled;
    scaled.width = scaledSide(image.width, longSide, size);
    scaled.height = scaledSide(image.height, longSide, size);
    scaled.pixels.resize(size_t{scaled.width} * scaled.height * PreviewImage::BytesPerPixel);
    const std::vector<Coverage> columns = axisCoverage(image.width, scaled.width);
    const std::vector<Coverage> rows = axisCoverage(image.height, scaled.height);

    // Across: the sums of every source row over each output column.
    std::vector<Sums> rowSums(size_t{image.height} * scaled.width);
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels.data() + size_t{y} * image.width * 4;
        for (uint32_t x = 0; x < scaled.width; ++x) {
            Sums& sums = rowSums[size_t{y} * scaled.width + x];
            sums = {};
            const Coverage& column = columns[x];
            for (size_t k = 0; k < column.weights.size(); ++k) {
                addWeighted(sums, row + (column.first + k) * 4, column.weights[k]);
            }
        }
    }
    // Down: those sums over each output row.
    const uint64_t area = uint64_t{image.width} * image.height;
    for (uint32_t y = 0; y < scaled.height; ++y) {
        const Coverage& row = rows[y];
        for (uint32_t x = 0; x < scaled.width; ++x) {
            Sums sums{};
            for (size_t k = 0; k < row.weights.size(); ++k) {
                const Sums& across = rowSums[(row.first + k) * scaled.width + x];
                for (size_t channel = 0; channel < 4; ++channel) {
                    sums[channel] += row.weights[k] * across[channel];
                }
            }
            storeMean(sums, area, scaled.pixels.data() + (size_t{y} * scaled.width + x) * 4);
        }
    }
    return scaled;
}

} // namespace tolvane
