#include "catalogue/thumbnail.h"

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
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
    constexpr size_t RowBytes = MinimapImage::Width * MinimapImage::BytesPerPixel;
    std::vector<uint8_t> rgb(ThumbnailSide * ThumbnailSide * 3);
    // Each band of Step source rows is summed into one row of sums, byte by byte (Step * Step
    // bytes of at most 255 fit 16 bits), then each block of Step sums is divided.
    for (size_t y = 0; y < ThumbnailSide; ++y) {
        std::array<uint16_t, RowBytes> columnSums{};
        for (size_t dy = 0; dy < Step; ++dy) {
            const uint8_t* row = image.pixels.data() + (y * Step + dy) * RowBytes;
            for (size_t i = 0; i < RowBytes; ++i) {
                columnSums[i] = static_cast<uint16_t>(columnSums[i] + row[i]);
            }
        }
        uint8_t* out = rgb.data() + y * ThumbnailSide * 3;
        static_assert(Step == 4 && MinimapImage::BytesPerPixel == 4);
        for (size_t x = 0; x < ThumbnailSide; ++x) {
            const uint16_t* b = columnSums.data() + x * 16;
            // The image is blue, green, red; the thumbnail red, green, blue.
            for (size_t c = 0; c < 3; ++c) {
                const unsigned sum = b[c] + b[4 + c] + b[8 + c] + b[12 + c];
                out[x * 3 + 2 - c] = static_cast<uint8_t>(sum / 16);
            }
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
