#include "tests/support/map_members.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <stdexcept>

namespace tolvane::test {
namespace {

void putLE32(std::vector<uint8_t>& out, uint32_t value) {
    // Lowest byte first: 0x0000DC50 goes out as 50 DC 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void putString(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    // The terminating zero is the only end mark, so a zero byte inside text would end the string
    // early for a reader.
    out.push_back(0);
}

// Overwrites and never grows the buffer: out must already hold four bytes from position on.
void setLE32(std::vector<uint8_t>& out, size_t position, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[position + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

std::vector<uint8_t> buildW3i(uint32_t version, const std::array<std::string, 7>& texts,
                              const std::string& loadingModel, const W3iFields& fields,
                              W3iPlaces* places) {
    W3iPlaces ignored;
    W3iPlaces& at = places != nullptr ? *places : ignored;
    std::vector<uint8_t> out;
    putLE32(out, version);
    putLE32(out, 7);    // saves
    putLE32(out, 6059); // editor version
    if (version >= 27) {
        for (uint32_t word : fields.gameVersion) {
            putLE32(out, word);
        }
    }
    for (size_t i = 0; i < 4; ++i) {
        putString(out, texts[i]);
    }
    // Camera bounds (8 floats), complements (4), playable width and height, flags, tileset,
    // loading-screen number: 65 bytes, none of them zero so that a misplaced walk shows.
    for (int i = 0; i < 12; ++i) {
        putLE32(out, 0x41424344u + static_cast<uint32_t>(i));
    }
    putLE32(out, fields.playableWidth);
    putLE32(out, fields.playableHeight);
    putLE32(out, fields.mapFlags);
    out.push_back(static_cast<uint8_t>(fields.tileset));
    putLE32(out, 0x41424344u); // loading-screen number
    if (version >= 20) {
        putString(out, loadingModel);
    }
    for (size_t i = 4; i < 7; ++i) {
        putString(out, texts[i]);
    }
    if (version == 18) {
        putLE32(out, 0xFFFFFFFFu); // prologue screen number
    } else {
        putLE32(out, 0);       // game data set
        putString(out, "Pro"); // prologue screen path
    }
    for (const char* text : {"Prologue", "Title", "Subtitle"}) {
        putString(out, text);
    }
    at.prologueEnd = out.size();
    if (version >= 25) {
        out.insert(out.end(), 20, 0xF0);                 // terrain fog
        putLE32(out, 0x52414852u);                       // weather
        putString(out, "Sound");                         // sound environment
        out.push_back('L');                              // light environment tileset
        out.insert(out.end(), {0x80, 0x90, 0xA0, 0xFF}); // water tint
    }
    if (version >= 28) {
        putLE32(out, fields.scriptLanguage);
    }
    // Graphics modes (29), game data version (30), two camera zooms (32), a third (33).
    const int laterWords =
        (version >= 29) + (version >= 30) + 2 * (version >= 32) + (version >= 33);
    for (int i = 0; i < laterWords; ++i) {
        putLE32(out, 0x3E3E3E3Eu);
    }
    at.slotCount = out.size();
    putLE32(out, static_cast<uint32_t>(fields.playerSlots.size()));
    for (const W3iSlot& slot : fields.playerSlots) {
        for (uint32_t word : {slot.player, slot.controller, slot.race, slot.fixedStart}) {
            putLE32(out, word);
        }
        putString(out, slot.name);
        putLE32(out, std::bit_cast<uint32_t>(slot.startX));
        putLE32(out, std::bit_cast<uint32_t>(slot.startY));
        for (int i = 0; i < (version >= 31 ? 4 : 2); ++i) {
            putLE32(out, 0x5A5A5A5Au); // ally and enemy priorities
        }
    }
    at.forceCount = out.size();
    putLE32(out, static_cast<uint32_t>(fields.forces.size()));
    for (const W3iForce& force : fields.forces) {
        putLE32(out, force.flags);
        putLE32(out, force.playerMask);
        putString(out, force.name);
    }
    at.forcesEnd = out.size();
    for (int table = 0; table < 4; ++table) {
        putLE32(out, 0); // upgrades, techs, random units, random items
    }
    if (version == 26 || version == 27) {
        putLE32(out, fields.scriptLanguage);
    }
    return out;
}

std::vector<uint8_t> buildMapHeader(const std::string& name, uint32_t flags, uint32_t maxPlayers) {
    std::vector<uint8_t> out = {'H', 'M', '3', 'W'};
    putLE32(out, 0);
    putString(out, name);
    putLE32(out, flags);
    putLE32(out, maxPlayers);
    // Checked before the resize, which would otherwise cut a long header silently. The fixed
    // fields and the terminator take 17 bytes, so the name can have up to 495.
    if (out.size() > 512) {
        throw std::invalid_argument("a map header holds at most 512 bytes");
    }
    out.resize(512, 0);
    return out;
}

// Expects rgba to hold four bytes per pixel with the top row first, whatever row order the layout
// asks for in the file.
std::vector<uint8_t> buildTga(const std::vector<uint8_t>& rgba, uint16_t width, uint16_t height,
                              const TgaLayout& layout) {
    const size_t bytesPerPixel = static_cast<size_t>(layout.bitsPerPixel) / 8;
    std::vector<uint8_t> out(18, 0);
    // TGA image type 10 is run-length coded true colour, type 2 is the uncompressed form.
    out[2] = layout.runLength ? 10 : 2;
    out[12] = static_cast<uint8_t>(width);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = static_cast<uint8_t>(layout.bitsPerPixel);
    // The low bits of the descriptor give the number of alpha bits, and 0x20 says that the first
    // stored row is the top one.
    out[17] =
        static_cast<uint8_t>((layout.bitsPerPixel == 32 ? 8 : 0) | (layout.topFirst ? 0x20 : 0));
    // The pixels in stored order and form: blue, green, red (, alpha).
    std::vector<std::vector<uint8_t>> stored;
    for (size_t row = 0; row < height; ++row) {
        // With the bottom row first and a height of 4, stored row 0 comes from picture row 3.
        const size_t y = layout.topFirst ? row : height - 1 - row;
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* p = rgba.data() + (y * width + x) * 4;
            std::vector<uint8_t> pixel = {p[2], p[1], p[0], p[3]};
            // At 24 bits this drops the alpha byte, which is last; at 32 bits it changes nothing.
            pixel.resize(bytesPerPixel);
            stored.push_back(pixel);
        }
    }
    if (!layout.runLength) {
        for (const auto& pixel : stored) {
            out.insert(out.end(), pixel.begin(), pixel.end());
        }
        return out;
    }
    // Packets of at most 128 pixels: a run of equal pixels, or raw pixels up to the next run.
    for (size_t i = 0; i < stored.size();) {
        size_t run = 1;
        // The cap of 128 comes from the packet header, which has seven bits for the count less
        // one. Five equal pixels become 0x84 and one pixel. Runs may continue across the end of a
        // row.
        while (i + run < stored.size() && run < 128 && stored[i + run] == stored[i]) {
            ++run;
        }
        if (run > 1) {
            out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), stored[i].begin(), stored[i].end());
            i += run;
            continue;
        }
        size_t raw = 1;
        // Stops before a pixel that equals its successor, so that the pair starts a run packet.
        // For pixels A B C C, raw ends at 2: header 0x01 with A and B, then 0x81 with C.
        while (i + raw < stored.size() && raw < 128 &&
               !(i + raw + 1 < stored.size() && stored[i + raw] == stored[i + raw + 1])) {
            ++raw;
        }
        out.push_back(static_cast<uint8_t>(raw - 1));
        for (size_t k = 0; k < raw; ++k) {
            out.insert(out.end(), stored[i + k].begin(), stored[i + k].end());
        }
        i += raw;
    }
    return out;
}

std::string buildWts(const std::vector<std::pair<long, std::string>>& entries,
                     const WtsLayout& layout) {
    // Held as a std::string so that the joins with literals below concatenate.
    const std::string end = layout.lineEnd;
    std::string out = layout.byteOrderMark ? "\xEF\xBB\xBF" : "";
    for (const auto& [number, text] : entries) {
        out += "STRING " + std::to_string(number) + end;
        if (layout.commentLines) {
            out += "// Unit names" + end + end;
        }
        out += "{" + end + text + end + "}" + end + end;
    }
    return out;
}

std::vector<uint8_t> knownPicture() {
    std::vector<uint8_t> pixels(256 * 256 * 4);
    for (size_t y = 0; y < 256; ++y) {
        for (size_t x = 0; x < 256; ++x) {
            uint8_t* p = &pixels[(y * 256 + x) * 4];
            // Each channel follows from the position, so a test can compute what to expect: the
            // pixel at x 10, y 20 is 10, 20, 15, 250. The fourth channel falls from 255 to 128
            // across a row.
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>((x + y) / 2);
            p[3] = static_cast<uint8_t>(255 - x / 2);
        }
    }
    return pixels;
}

std::vector<uint8_t> encodeJpeg4(const std::vector<uint8_t>& pixels, int width, int height,
                                 int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so there is no failure to
    // return.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates the output buffer and may replace it as it grows; buffer and size are
    // final only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    // CMYK is the four-channel input that libjpeg by default stores without colour conversion, so
    // the channels keep their order and meaning. It has to be set before jpeg_set_defaults, which
    // picks the stored colour space from it.
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(width) * 4;
    while (cinfo.next_scanline < cinfo.image_height) {
        // The library advances next_scanline itself with each row written. The const_cast only
        // satisfies the row type; the pixels are just read.
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + cinfo.next_scanline * stride;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Copied out before the free, since destroying the compressor does not release this buffer.
    std::vector<uint8_t> stream(buffer, buffer + size);
    std::free(buffer);
    return stream;
}

std::vector<uint8_t> buildBlp(const std::vector<uint8_t>& stream, uint32_t gap,
                              uint32_t headerLength) {
    constexpr size_t HeaderPos = 160;
    // At least one byte must remain for the mipmap after the shared header is split off.
    if (stream.size() <= headerLength) {
        throw std::invalid_argument("a preview stream is longer than its shared header");
    }
    const auto split = stream.begin() + static_cast<std::ptrdiff_t>(headerLength);
    // The mipmap starts after the fixed header, the shared JPEG header and the gap: with 600 bytes
    // of header and a gap of 16 that is 160 + 600 + 16 = 776.
    const uint32_t firstMipmap = static_cast<uint32_t>(HeaderPos) + headerLength + gap;
    std::vector<uint8_t> out;
    out.reserve(HeaderPos + stream.size() + gap);
    out.resize(HeaderPos, 0);
    std::memcpy(out.data(), "BLP1", 4);
    setLE32(out, 4, 0);    // JPEG content
    setLE32(out, 8, 8);    // alpha bits
    setLE32(out, 12, 256); // width
    setLE32(out, 16, 256); // height
    setLE32(out, 20, 4);
    setLE32(out, 24, 1);
    setLE32(out, 28, firstMipmap);
    // The mipmap's size leaves out the shared header: a stream of 5000 bytes with a header of 600
    // gives 4400. The offset and size slots of further mipmaps stay zero.
    setLE32(out, 92, static_cast<uint32_t>(stream.size() - headerLength));
    setLE32(out, 156, headerLength);
    out.insert(out.end(), stream.begin(), split);
    // Filled with a nonzero byte, so a reader that runs on from the header instead of following
    // the mipmap offset picks up wrong data.
    out.insert(out.end(), gap, 0xEE);
    out.insert(out.end(), split, stream.end());
    return out;
}

std::vector<uint8_t> buildMmp(const std::vector<MmpIcon>& icons, int64_t count) {
    std::vector<uint8_t> out;
    putLE32(out, 0);
    // A negative count writes the true number of icons. Any other value is written as given, so
    // the file can claim 5 icons while only 2 follow.
    putLE32(out, count < 0 ? static_cast<uint32_t>(icons.size()) : static_cast<uint32_t>(count));
    for (const MmpIcon& icon : icons) {
        putLE32(out, icon.type);
        putLE32(out, icon.x);
        putLE32(out, icon.y);
        out.insert(out.end(), icon.colour.begin(), icon.colour.end());
    }
    return out;
}

} // namespace tolvane::test
