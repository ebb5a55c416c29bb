// Every libjpeg call of the program lives in this file.
#include "mapinfo/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>

namespace tolvane {
namespace {

// The error manager of the decoder and the encoder: libjpeg's standard routines, with an error
// exit that jumps back to the caller's return point instead of ending the process, and an
// output routine that keeps the first message (warning or error) instead of writing it to
// standard error.
struct JpegErrorManager {
    jpeg_error_mgr pub;       // libjpeg's fields; must come first
    std::jmp_buf returnPoint; // set by runDecoder or runEncoder before the first libjpeg call
    char firstMessage[JMSG_LENGTH_MAX]; // the first message formatted; empty when none came
};

// How many times the whole stream is handed over. A damaged stream can send the decoder round
// it for ever (a marker whose length skips the repeated start marker each time); past this the
// decoder is told that the image ends.
constexpr int MaxStreamPresentations = 2;
constexpr JOCTET EndOfImage[] = {0xFF, JPEG_EOI};

// The source manager that reads the stream from memory.
struct MemorySource {
    jpeg_source_mgr pub;       // next input byte, bytes left, the five callbacks; first
    const JOCTET* streamStart; // first byte of the stream
    size_t streamLength;       // bytes in the stream; never 0
    int presentations;         // times the whole stream has been handed over
};

void keepFirstMessage(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    if (errors->firstMessage[0] == '\0') {
        (*cinfo->err->format_message)(cinfo, errors->firstMessage);
    }
}

[[noreturn]] void exitToReturnPoint(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->returnPoint, 1);
}

// libjpeg's standard error routines with errors' exit and output; for cinfo.err.
jpeg_error_mgr* errorManager(JpegErrorManager* errors) {
    jpeg_error_mgr* manager = jpeg_std_error(&errors->pub);
    manager->error_exit = exitToReturnPoint;
    manager->output_message = keepFirstMessage;
    return manager;
}

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

// Presents the whole stream again, from its first byte, or an end-of-image marker once it has
// been presented MaxStreamPresentations times.
boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    if (source->presentations >= MaxStreamPresentations) {
        source->pub.next_input_byte = EndOfImage;
        source->pub.bytes_in_buffer = sizeof EndOfImage;
        return TRUE;
    }
    ++source->presentations;
    source->pub.next_input_byte = source->streamStart;
    source->pub.bytes_in_buffer = source->streamLength;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) {
        return;
    }
    auto bytes = static_cast<size_t>(count);
    jpeg_source_mgr* source = cinfo->src;
    while (bytes > source->bytes_in_buffer) {
        bytes -= source->bytes_in_buffer;
        fillInputBuffer(cinfo);
    }
    source->next_input_byte += bytes;
    source->bytes_in_buffer -= bytes;
}

void installMemorySource(j_decompress_ptr cinfo, const uint8_t* stream, size_t length) {
    if (cinfo->src == nullptr) {
        cinfo->src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
    }
    auto* source = reinterpret_cast<MemorySource*>(cinfo->src);
    source->pub.init_source = initSource;
    source->pub.fill_input_buffer = fillInputBuffer;
    source->pub.skip_input_data = skipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = termSource;
    source->pub.next_input_byte = nullptr;
    source->pub.bytes_in_buffer = 0;
    source->streamStart = stream;
    source->streamLength = length;
    source->presentations = 0;
}

// The decode proper, from the decompressor's creation to its finish. Holds no object with a
// destructor across setjmp: a fatal error jumps back here and the function returns false. On
// success *decodedSize receives the image's size in bytes (0 when it would not fit).
bool runDecoder(jpeg_decompress_struct* cinfo, JpegErrorManager* errors, const uint8_t* stream,
                size_t length, uint8_t* destination, size_t capacity, size_t* decodedSize) {
    if (setjmp(errors->returnPoint) != 0) {
        return false;
    }
    jpeg_create_decompress(cinfo);
    installMemorySource(cinfo, stream, length);
    jpeg_read_header(cinfo, TRUE);
    jpeg_calc_output_dimensions(cinfo);
    const size_t stride =
        size_t{cinfo->output_width} * static_cast<size_t>(cinfo->output_components);
    const size_t size = stride * cinfo->output_height;
    if (size > capacity) {
        *decodedSize = 0;
        return true;
    }
    jpeg_start_decompress(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = destination + size_t{cinfo->output_scanline} * stride;
        if (jpeg_read_scanlines(cinfo, &row, 1) == 0) {
            break;
        }
    }
    jpeg_finish_decompress(cinfo);
    *decodedSize = size;
    return true;
}

// Encodes the rows of rgb into *encoded (allocated by libjpeg, freed by the caller whatever the
// outcome). Holds no object with a destructor across setjmp: a fatal error jumps back here and
// the function returns false.
bool runEncoder(jpeg_compress_struct* cinfo, JpegErrorManager* errors, const uint8_t* rgb,
                size_t width, size_t height, int quality, unsigned char** encoded,
                unsigned long* size) {
    if (setjmp(errors->returnPoint) != 0) {
        return false;
    }
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, encoded, size);
    cinfo->image_width = static_cast<JDIMENSION>(width);
    cinfo->image_height = static_cast<JDIMENSION>(height);
    cinfo->input_components = 3;
    cinfo->in_color_space = JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rgb + size_t{cinfo->next_scanline} * width * 3);
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

size_t decodeJpeg(const uint8_t* stream, size_t length, uint8_t* destination, size_t capacity,
                  std::string* message) {
    if (stream == nullptr || length == 0) {
        return 0;
    }
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors{};
    cinfo.err = errorManager(&errors);
    size_t decodedSize = 0;
    if (!runDecoder(&cinfo, &errors, stream, length, destination, capacity, &decodedSize)) {
        decodedSize = 0;
    }
    jpeg_destroy_decompress(&cinfo);
    if (message != nullptr) {
        *message = errors.firstMessage;
    }
    return decodedSize;
}

std::vector<uint8_t> encodeJpeg(const uint8_t* rgb, size_t width, size_t height, int quality) {
    if (rgb == nullptr || width == 0 || height == 0 || width > JPEG_MAX_DIMENSION ||
        height > JPEG_MAX_DIMENSION) {
        return {};
    }
    jpeg_compress_struct cinfo{};
    JpegErrorManager errors{};
    cinfo.err = errorManager(&errors);
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    const bool written = runEncoder(&cinfo, &errors, rgb, width, height, quality, &encoded, &size);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> result;
    if (written && encoded != nullptr) {
        result.assign(encoded, encoded + size);
    }
    std::free(encoded);
    return result;
}

} // namespace tolvane
