#include "catalogue/thumbnail.h"

#include <array>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace tolvane {
namespace {

constexpr size_t Step = MinimapImage::Width / ThumbnailSide;
constexpr int JpegQuality = 85;

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf returnPoint;
};

[[noreturn]] void exitToReturnPoint(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->returnPoint, 1);
}

void ignoreMessage(j_common_ptr) {}

// Encodes rgb into *encoded (allocated by the library, freed by the caller whatever the
// outcome). Holds no object with a destructor across setjmp: a fatal error jumps back here and
// the function returns false.
bool runEncoder(jpeg_compress_struct* cinfo, JpegErrorManager* errors, const uint8_t* rgb,
                unsigned char** encoded, unsigned long* size) {
    if (setjmp(errors->returnPoint) != 0) {
        return false;
    }
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, encoded, size);
    cinfo->image_width = ThumbnailSide;
    cinfo->image_height = ThumbnailSide;
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, JpegQuality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rgb + cinfo->next_scanline * ThumbnailSide * 3);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

std::vector<uint8_t> reduceMinimap(const MinimapImage& image) {
    static_assert(Step == 4 && MinimapImage::BytesPerPixel == 4);
    static_assert(std::endian::native == std::endian::little);
    constexpr size_t RowBytes = MinimapImage::Width * MinimapImage::BytesPerPixel;
    std::vector<uint8_t> rgb(ThumbnailSide * ThumbnailSide * 3);
    std::array<uint16_t, RowBytes> columnSums;
    for (size_t y = 0; y < ThumbnailSide; ++y) {
        // The band of four source rows summed byte by byte in one pass (16 bits hold the sum of
        // sixteen bytes), then each block of four pixels summed and divided.
        const uint8_t* row = image.pixels.data() + y * Step * RowBytes;
        for (size_t i = 0; i < RowBytes; ++i) {
            columnSums[i] = static_cast<uint16_t>(row[i] + row[RowBytes + i] +
                                                  row[2 * RowBytes + i] + row[3 * RowBytes + i]);
        }
        // A pixel's four sums fill 64 bits, so the four pixels of a block are summed with three
        // additions (no sum carries into the next: each is at most 16 x 255).
        uint8_t* out = rgb.data() + y * ThumbnailSide * 3;
        for (size_t x = 0; x < ThumbnailSide; ++x) {
            std::array<uint64_t, 4> pixels;
            std::memcpy(pixels.data(), columnSums.data() + x * 16, sizeof pixels);
            const uint64_t sum = pixels[0] + pixels[1] + pixels[2] + pixels[3];
            // The image is blue, green, red; the thumbnail red, green, blue.
            out[x * 3] = static_cast<uint8_t>(((sum >> 32) & 0xFFFF) / 16);
            out[x * 3 + 1] = static_cast<uint8_t>(((sum >> 16) & 0xFFFF) / 16);
            out[x * 3 + 2] = static_cast<uint8_t>((sum & 0xFFFF) / 16);
        }
    }
    return rgb;
}

std::vector<uint8_t> thumbnailJpeg(const MinimapImage& image) {
    const std::vector<uint8_t> rgb = reduceMinimap(image);
    jpeg_compress_struct cinfo{};
    JpegErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = exitToReturnPoint;
    errors.pub.output_message = ignoreMessage;
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    const bool written = runEncoder(&cinfo, &errors, rgb.data(), &encoded, &size);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> result;
    if (written && encoded != nullptr) {
        result.assign(encoded, encoded + size);
    }
    std::free(encoded);
    return result;
}

} // namespace tolvane
