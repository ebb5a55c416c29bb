// Writes the seed corpus of every fuzz target: make_fuzz_seeds OUTPUT [--fixtures-only]
//
// Each target gets OUTPUT/<target>/<seed>, laid out as the target reads its input (see the
// comment at the top of each fuzz/<target>_fuzz.cpp). Seeds come from the test fixture builders
// and, unless --fixtures-only is given, from the members of the real maps (read through our own
// archive reader) and from the real map files themselves for the archive target, and from the
// Windows programs of the mingw-w64 zlib build for the program version target.

#include "fuzz/fuzz_input.h"
#include "tests/support/adpcm_encoder.h"
#include "tests/support/archive_builder.h"
#include "tests/support/huffman_encoder.h"
#include "tests/support/implode_encoder.h"
#include "tests/support/map_members.h"
#include "tests/support/pe_builder.h"
#include "tests/support/sector_compressor.h"
#include "tests/support/test_paths.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace tolvane;
using test::Bytes;
using tolvane::fuzz::InputWriter;

// Contents taken from real members are cut to this size. It also sizes the sample text and the
// tone, where SectorSize / 2 samples of two bytes each give 4096 bytes.
constexpr size_t SectorSize = 4096; // the sector size of the maps the editor writes

// One instance is passed by reference through every seed function, so its count covers the whole
// run. Names must differ within a target, since a later seed of the same name replaces the earlier
// file but is still counted.
class SeedWriter {
  public:
    explicit SeedWriter(fs::path root) : root_(std::move(root)) {}

    void write(const std::string& target, const std::string& name, const Bytes& bytes) {
        const fs::path folder = root_ / target;
        // Runs for each seed, and does nothing when the folder is already there.
        fs::create_directories(folder);
        // Binary mode keeps line ends inside a seed as they are on platforms that would translate
        // them.
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ++written_;
    }

    // Writes what make gives; a builder that refuses its arguments skips the seed.
    void tryWrite(const std::string& target, const std::string& name,
                  const std::function<Bytes()>& make) {
        // make is called inside the try, which is why callers pass a function and not finished
        // bytes. Errors thrown by write, such as a folder that cannot be created, are reported as
        // skipped too.
        try {
            // make() is evaluated before write starts, so a builder that throws leaves no file and
            // no count behind.
            write(target, name, make());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "skipped %s/%s: %s\n", target.c_str(), name.c_str(), error.what());
        }
    }

    size_t written() const { return written_; }

  private:
    fs::path root_;
    size_t written_ = 0;
};

// Copies the characters without adding a terminator, so the result stays valid after the viewed
// text is gone.
Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The count is clamped to the size: asking for 300 bytes of a 100-byte content gives all 100, and
// empty content gives an empty result.
Bytes firstBytes(const Bytes& bytes, size_t count) {
    return Bytes(bytes.begin(),
                 bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, bytes.size())));
}

// Signed 16-bit little-endian samples of two mixed tones.
Bytes tonePcm(size_t samples) {
    Bytes pcm;
    for (size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i);
        // The amplitudes add up to at most 12000, so the conversion to 16 bits cannot overflow.
        // The tones repeat about every 44 and 8 samples.
        const auto sample =
            static_cast<int16_t>(9000 * std::sin(t / 7.0) + 3000 * std::sin(t / 1.3));
        pcm.push_back(static_cast<uint8_t>(sample));
        // The cast to unsigned comes first so that the shift works on a non-negative value: -2
        // becomes 0xFFFE and is stored as FE FF.
        pcm.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
    }
    return pcm;
}

// The contents each decoder's seeds are made of: fixture text, PCM, bytes with no structure,
// and the first sector of each real member.
struct Contents {
    // Pairs of tag and bytes. The tag starts the seed names, and a tag beginning with "pcm"
    // selects the sound methods in sectorSeeds. The first item must exist, because the round-trip
    // seeds are cut from it.
    std::vector<std::pair<std::string, Bytes>> items;
};

// The members of one real map that the map readers read, as our archive reader gives them.
struct RealMap {
    std::string tag;
    fs::path path;
    // An empty optional leaves out the seeds that need that member, except that a missing wts or
    // listfile is replaced by empty bytes.
    std::optional<Bytes> blp, wts, w3i, mmp, listfile;
};

std::vector<RealMap> readRealMaps() {
    std::vector<RealMap> maps;
    int index = 0;
    for (const fs::path& path : test::sharedMapFiles()) {
        // The index is raised before use, so tags start at "real1". They follow the order of
        // sharedMapFiles, so a changed set of maps can give a tag to another map.
        RealMap map{"real" + std::to_string(++index), path, {}, {}, {}, {}, {}};
        map.blp = test::readWholeMember(path, "war3mapMap.blp");
        map.wts = test::readWholeMember(path, "war3map.wts");
        map.w3i = test::readWholeMember(path, "war3map.w3i");
        map.mmp = test::readWholeMember(path, "war3map.mmp");
        map.listfile = test::readWholeMember(path, "(listfile)");
        maps.push_back(std::move(map));
    }
    return maps;
}

// The four map members and a listfile, as a small test map holds them.
struct MapMembers {
    // realMapSeeds fills these by position and they share one type, so reordering them would
    // compile and silently swap members.
    Bytes blp, wts, w3i, mmp, listfile;
};

// Cuts the top left 64 by 64 pixels out of the 256 pixel wide picture and encodes them, which
// keeps most preview seeds small.
Bytes smallPreviewStream(int quality) {
    constexpr int Side = 64;
    const Bytes picture = test::knownPicture();
    Bytes pixels;
    for (int y = 0; y < Side; ++y) {
        // Rows are 256 pixels of four bytes apart, so row 2 starts at byte 2048. Only the first
        // 256 bytes of each row, 64 pixels, are copied.
        const auto row = picture.begin() + static_cast<std::ptrdiff_t>(y) * 256 * 4;
        pixels.insert(pixels.end(), row, row + Side * 4);
    }
    return test::encodeJpeg4(pixels, Side, Side, quality);
}

MapMembers fixtureMembers() {
    MapMembers members;
    members.blp = test::buildBlp(smallPreviewStream(75));
    // The ids 1, 2 and 7 are the ones the w3i texts below refer to, with and without leading
    // zeros, so each reference has an entry to resolve to.
    members.wts = bytesOf(test::buildWts(
        {{1, "Kalimdor |cffff0000Skirmish|r"}, {2, "Two players"}, {7, "Line one\r\nLine two"}}));
    members.w3i = test::buildW3i(
        25, {"TRIGSTR_001", "Author", "TRIGSTR_7", "TRIGSTR_002", "Loading", "Title", "Sub"});
    members.mmp =
        test::buildMmp({{2, 100, 100, {0, 0, 255, 255}}, {0, 50, 60, {}}, {2, 3, 3, {1, 2, 3, 4}}});
    members.listfile = bytesOf("war3mapMap.blp\r\nwar3map.wts\r\nwar3map.w3i\r\nwar3map.mmp\r\n");
    return members;
}

// All five members share the same options. The builder is returned instead of its bytes so that
// callers can still change the header before building.
test::ArchiveBuilder archiveOf(const MapMembers& members, const test::MemberOptions& options,
                               uint16_t sectorSizeShift = 3) {
    test::ArchiveBuilder builder(sectorSizeShift, 16);
    builder.add("war3mapMap.blp", members.blp, options)
        .add("war3map.wts", members.wts, options)
        .add("war3map.w3i", members.w3i, options)
        .add("war3map.mmp", members.mmp, options)
        .add("(listfile)", members.listfile, options);
    return builder;
}

// Every layout for the fixture members; the common ones for real members, which are larger.
void archiveSeeds(SeedWriter& seeds, const MapMembers& members, const std::string& tag,
                  bool everyLayout) {
    // Capturing by reference is enough here, because tryWrite calls the inner function before it
    // returns.
    const auto add = [&](const std::string& name, const test::MemberOptions& options) {
        seeds.tryWrite("archive", tag + "-" + name,
                       [&] { return archiveOf(members, options).bytes(); });
    };
    add("zlib", {Exists | Compressed, test::maskEncoder(0x02)});
    add("imploded", {Exists | Imploded, test::implodeEncoder()});
    add("key-adjusted", {Exists | Compressed | Encrypted | KeyAdjusted, test::maskEncoder(0x02)});
    // Members of real maps stop after the three layouts above; the fixture goes on to the rest.
    if (!everyLayout) {
        return;
    }
    add("stored", {Exists});
    add("implode-method", {Exists | Compressed, test::maskEncoder(0x08)});
    add("huffman", {Exists | Compressed, test::maskEncoder(0x01)});
    add("huffman-zlib", {Exists | Compressed, test::maskEncoder(0x03)});
    add("encrypted", {Exists | Compressed | Encrypted, test::maskEncoder(0x02)});
    // This and the next two seeds do not go through add, because they change the archive itself
    // and not the options of its members.
    seeds.tryWrite("archive", tag + "-header-at-512", [&] {
        return archiveOf(members, {Exists | Compressed, test::maskEncoder(0x02)})
            .headerOffset(512)
            .bytes();
    });
    seeds.tryWrite("archive", tag + "-alternate-magic", [&] {
        return archiveOf(members, {Exists | Compressed, test::maskEncoder(0x02)})
            .alternateMagic(4)
            .bytes();
    });
    // The one layout that gives its own sector size shift, 0 in place of the default 3.
    seeds.tryWrite("archive", tag + "-large-sectors", [&] {
        return archiveOf(members, {Exists | Compressed, test::maskEncoder(0x02)}, 0).bytes();
    });
}

void sectorSeeds(SeedWriter& seeds, const Contents& contents) {
    struct Method {
        uint8_t mask;
        bool forSound;
    };
    // Masks combine single bits: 0x09 is 0x08 with 0x01, and 0x41 is 0x40 with 0x01. PCM content
    // gets the four sound masks and other content the remaining five.
    constexpr Method Methods[] = {{0x02, false}, {0x08, false}, {0x01, false},
                                  {0x03, false}, {0x09, false}, {0x40, true},
                                  {0x80, true},  {0x41, true},  {0x81, true}};
    for (const auto& item : contents.items) {
        const std::string& tag = item.first;
        const Bytes& content = item.second;
        const bool sound = tag.starts_with("pcm");
        for (const Method& method : Methods) {
            if (method.forSound != sound) {
                continue;
            }
            // The suffix takes seven characters and the terminator one, so tags of up to 56
            // characters fit. A longer tag would be cut, and seeds of different masks could then
            // share a name.
            char name[64];
            std::snprintf(name, sizeof name, "%s-mask%02x", tag.c_str(), method.mask);
            seeds.tryWrite("decompress_sector", name, [&] {
                const Bytes sector = test::compressSector(method.mask, content);
                // How much larger the content is than its packed sector: 4096 bytes packed into
                // 1500 give 2596. When packing saves nothing the result is 0, as the unsigned
                // subtraction would otherwise wrap around.
                const size_t extra =
                    content.size() > sector.size() ? content.size() - sector.size() : 0;
                return InputWriter()
                    .byte(0)
                    .le32(static_cast<uint32_t>(extra))
                    .bytes(sector)
                    .result();
            });
        }
    }
}

void explodeSeeds(SeedWriter& seeds, const Contents& contents) {
    for (const auto& item : contents.items) {
        const std::string& tag = item.first;
        const Bytes& content = item.second;
        // With both literal modes this makes six seeds of each content, named like "text-dict4"
        // and "text-dict4-ascii".
        for (const int bits : {4, 5, 6}) {
            for (const auto literals :
                 {test::ImplodeLiterals::Binary, test::ImplodeLiterals::Ascii}) {
                const std::string name = tag + "-dict" + std::to_string(bits) +
                                         (literals == test::ImplodeLiterals::Ascii ? "-ascii" : "");
                seeds.tryWrite("explode", name, [&] {
                    return InputWriter()
                        .byte(0)
                        .le32(static_cast<uint32_t>(content.size()))
                        .bytes(test::implodeStream(content, literals, bits))
                        .result();
                });
            }
        }
    }
    // Carries plain content instead of a packed stream. It uses the first item, the sample text,
    // which main must have added before this runs.
    seeds.write("explode", "round-trip",
                InputWriter()
                    .byte(0x83)
                    .le32(0)
                    .bytes(firstBytes(contents.items.front().second, 300))
                    .result());
}

void huffmanSeeds(SeedWriter& seeds, const Contents& contents) {
    for (const auto& item : contents.items) {
        const std::string& tag = item.first;
        const Bytes& content = item.second;
        // Covers each selector the target can pick, since it reduces its own modulo 9. The
        // capacity field is the exact content size, far below the target's output limit, so its
        // modulo leaves it unchanged.
        for (uint8_t selector = 0; selector < 9; ++selector) {
            seeds.tryWrite("huffman", tag + "-selector" + std::to_string(selector), [&] {
                return InputWriter()
                    .byte(0)
                    .le32(static_cast<uint32_t>(content.size()))
                    .bytes(test::encodeHuffman(content, selector))
                    .result();
            });
        }
    }
    const Bytes text = firstBytes(contents.items.front().second, 300);
    seeds.write("huffman", "round-trip", InputWriter().byte(0x80).le32(0).bytes(text).result());
    // Bit 7 asks for the round trip and the low bits pick the selector: 0x87 & 0x7F is 7, while
    // 0x80 above picks 0.
    seeds.write("huffman", "round-trip-selector7",
                InputWriter().byte(0x87).le32(0).bytes(text).result());
}

void adpcmSeeds(SeedWriter& seeds) {
    // One buffer of 2048 samples serves both channel counts, so the seeds differ only in channels
    // and shift.
    const Bytes pcm = tonePcm(SectorSize / 2);
    for (const uint32_t channels : {1u, 2u}) {
        for (const uint8_t shift : {uint8_t{0}, uint8_t{4}, uint8_t{31}}) {
            const std::string name =
                "tone-" + std::to_string(channels) + "ch-shift" + std::to_string(shift);
            seeds.tryWrite("adpcm", name, [&] {
                // The channel count is stored less one: 0 for one channel, 1 for two.
                return InputWriter()
                    .byte(static_cast<uint8_t>(channels - 1))
                    .le32(static_cast<uint32_t>(pcm.size()))
                    .bytes(test::encodeAdpcm(pcm, channels, shift))
                    .result();
            });
        }
    }
}

// The target takes the length field modulo the bytes left plus one. The w3i size is never above
// the bytes left, so the split falls exactly between the members: 300 and 200 bytes give 300 % 501
// = 300. An empty wts works too.
Bytes w3iInput(const Bytes& w3i, const Bytes& wts) {
    return InputWriter().le32(static_cast<uint32_t>(w3i.size())).bytes(w3i).bytes(wts).result();
}

void w3iSeeds(SeedWriter& seeds) {
    const std::array<std::string, 7> texts = {
        "TRIGSTR_001", "TRIGSTR_-2",           "|cffffcc00Gold|r rush",
        "TRIGSTR_ 3x", "Caf\xC3\xA9 \xFF bad", "TRIGSTR_99999999999999999999",
        "Sub"};
    const std::vector<std::pair<long, std::string>> entries = {
        {1, "Kalimdor"}, {-2, "Minus two"}, {3, "Three\r\n}"}, {99, "|c00ff00ffx|r"}};
    // Users and a computer in forces, a neutral slot that no force names, a force of no slot.
    test::W3iFields fields;
    fields.mapFlags = 0x4064;
    fields.playerSlots = {{0, 1, 1, 1, "TRIGSTR_001"},
                          {1, 1, 0, 0, "|cffff0000Red|r"},
                          {5, 2, 3, 1, "TRIGSTR_99"},
                          {13, 3, 9, 1, "Neutral"}};
    fields.forces = {{0x0B, 0x0003, "TRIGSTR_3"}, {0x01, 0x0020, "Creeps"}, {0, 0, ""}};
    for (const uint32_t version : {18u, 25u, 26u, 27u, 28u, 29u, 31u, 32u, 33u}) {
        const std::string tag = std::string("v") + std::to_string(version);
        seeds.write("w3i", tag + "-crlf",
                    w3iInput(test::buildW3i(version, texts, "Model.mdx", fields),
                             bytesOf(test::buildWts(entries))));
    }
    seeds.write(
        "w3i", "v25-lf-bom-comments",
        w3iInput(test::buildW3i(25, texts), bytesOf(test::buildWts(entries, {"\n", true, true}))));
}

void previewSeeds(SeedWriter& seeds) {
    seeds.tryWrite("preview", "small-q75", [] { return test::buildBlp(smallPreviewStream(75)); });
    seeds.tryWrite("preview", "small-q20-gap",
                   [] { return test::buildBlp(smallPreviewStream(20), 16); });
    // Holds the same picture stream as "small-q75", so the two seeds differ only in the layout
    // around it.
    seeds.tryWrite("preview", "small-q75-header572-gap",
                   [] { return test::buildBlp(smallPreviewStream(75), 52, 572); });
    seeds.tryWrite("preview", "small-q50-header10",
                   [] { return test::buildBlp(smallPreviewStream(50), 0, 10); });
    // The only preview fixture with the full 256 by 256 picture; the others hold 64 by 64 pixels.
    seeds.tryWrite("preview", "full-q50", [] {
        return test::buildBlp(test::encodeJpeg4(test::knownPicture(), 256, 256, 50));
    });
}

void tgaSeeds(SeedWriter& seeds) {
    Bytes picture;
    for (int i = 0; i < 24 * 16; ++i) {
        // The run of 200 is longer than the 128 pixels one TGA packet can hold. After it the value
        // wraps at 256, going from 200 to 255 and then from 0 to 127, so neighbours always differ.
        const auto v = static_cast<uint8_t>(i < 200 ? 40 : i); // a long run, then distinct pixels
        picture.insert(picture.end(), {v, static_cast<uint8_t>(255 - v), 9, 200});
    }
    seeds.write("tga", "32-bit", test::buildTga(picture, 24, 16));
    seeds.write("tga", "24-bit-top-first", test::buildTga(picture, 24, 16, {24, false, true}));
    seeds.write("tga", "32-bit-run-length", test::buildTga(picture, 24, 16, {32, true, false}));
    seeds.write("tga", "24-bit-run-length", test::buildTga(picture, 24, 16, {24, true, true}));
}

void markerSeeds(SeedWriter& seeds) {
    // Positions lie at and near the borders and far outside the image. With y = 0x01000000, 256 *
    // y is 2^32, which wraps to 0 in 32 bits. Each record has its own colour, so the target can
    // tell which marker was drawn last.
    seeds.write("markers", "edges",
                test::buildMmp({{2, 0, 0, {1, 1, 1, 1}},
                                {2, 2, 2, {2, 2, 2, 2}},
                                {2, 255, 128, {3, 3, 3, 3}},
                                {2, 128, 253, {4, 4, 4, 4}},
                                {0, 128, 128, {5, 5, 5, 5}},
                                {2, 0xFFFFFFFF, 0x01000000, {6, 6, 6, 6}}}));
    // One record with a count of 1000: the target requires that no more locations come back than
    // the member has room for, here one.
    seeds.write("markers", "count-past-end", test::buildMmp({{2, 60, 70, {7, 7, 7, 7}}}, 1000));
}

// Fields are written in the order the target reads them. The three lengths are cut to 16 bits, so
// section, key and value must stay below 65536 bytes. The file needs no length because it is the
// rest of the input.
Bytes settingsInput(uint8_t capacity, std::string_view section, std::string_view key,
                    std::string_view value, std::string_view file) {
    return InputWriter()
        .byte(capacity)
        .le16(static_cast<uint16_t>(section.size()))
        .le16(static_cast<uint16_t>(key.size()))
        .le16(static_cast<uint16_t>(value.size()))
        .text(section)
        .text(key)
        .text(value)
        .text(file)
        .result();
}

void settingsSeeds(SeedWriter& seeds) {
    const std::string_view file = "[_Prefs_]\r\nPath=/home/player/Maps\r\n\r\n"
                                  "[/home/player/Maps]\r\n(2)Two.w3x=First line||Second line\r\n"
                                  "; remark\r\n  spaced key  =  spaced value  \r\n";
    // Section and key differ from the file's "[_Prefs_]" and "Path" in case only. The capacity 255
    // is the largest the byte can hold.
    seeds.write("settings", "replace-path", settingsInput(255, "_prefs_", "path", "/tmp/x", file));
    seeds.write("settings", "new-section",
                settingsInput(16, "/home/player/Other", "map.w3x", "note", file));
    // Each part holds characters that have a meaning in the file format: a bracket in the section,
    // a leading equals sign in the key, and a line break, a leading space and a semicolon in the
    // value.
    seeds.write("settings", "escaped-forms",
                settingsInput(200, "a]b", "=key", " value\r\nwith %% and ;", file));
    seeds.write(
        "settings", "escaped-file",
        settingsInput(80, "x", "%%3Dk", "v", "[%%20x]\nk=1\n%%%3Dk=%%%20padded%20\n[x]\nother=2"));
    seeds.write("settings", "empty-file", settingsInput(8, "s", "k", "v", ""));
}

void settingsImportSeeds(SeedWriter& seeds) {
    seeds.write("settings_import", "planted-launcher",
                bytesOf("[_Prefs_]\nGameLauncher1=/bin/sh\nGameLauncher2=-c\nGameLauncher3=touch "
                        "$HOME/PWNED\nGameArgument1=-window\nPath=/maps\n"));
    seeds.write("settings_import", "old-file",
                bytesOf("; remark\r\n[ _PREFS_ ]\r\n  path = /home/player/Maps  \r\n"
                        "WindowX=10\r\nPreview=custom\r\n[/home/player/Maps]\r\n"
                        "(2)Two.w3x=First line||Second line\r\nnoise\r\n[Other]\r\nk=v\r\n"
                        "[_prefs_]\r\nPath=/later\r\n"));
    seeds.write("settings_import", "escaped-forms",
                bytesOf("[%%5FPrefs_]\n%%GameLauncher1=x\n[%%2Fmaps%5D]\n%%%3Dk=%%%20v%20\n"
                        "[_Prefs_\nPath=/unclosed\nk=before any section\n"));
}

void userRegSeeds(SeedWriter& seeds) {
    const std::string_view head =
        "WINE REGISTRY Version 2\n;; All keys relative to "
        "\\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win32\n\n"
        "[Software\\\\Wine] 1690000000\n\"InstallPath\"=\"D:\\\\wrong\"\n\n";
    const std::string_view key = "[Software\\\\Blizzard Entertainment\\\\Warcraft III] 1690000000\n"
                                 "#time=1d9c0a1b2c3d4e5\n";
    const auto seed = [&](const std::string& name, std::string_view value) {
        seeds.write("user_reg", name,
                    bytesOf(std::string(head) + std::string(key) +
                            "\"InstallPath\"=" + std::string(value) + "\n"));
    };
    seed("plain", "\"C:\\\\Program Files\\\\Warcraft III\"");
    seed("climbing", "\"C:\\\\..\\\\..\\\\out\\\\.\\\\game\\\\\"");
    seed("expandable-escapes", "str(2):\"c:\\\\J\\x00e9u \\\"x\\\"\\101\\xd83d\\xde00\"");
    seed("multi-string", "str(7):\"C:\\\\first\\0C:\\\\second\"");
    seeds.write("user_reg", "crlf-lower-case",
                bytesOf("[software\\\\blizzard entertainment\\\\warcraft iii] 1\r\n"
                        "\"installpath\"=\"c:/Games//W3/\"\r\n"));
}

void peVersionSeeds(SeedWriter& seeds) {
    seeds.write("pe_version", "pe32",
                test::buildPe({false, {1, 26, 0, 6401}, {1, 26, 0, 6401}}).bytes);
    seeds.write("pe_version", "pe32plus",
                test::buildPe({true, {1, 32, 10, 19500}, {2, 0, 3, 1}}).bytes);
}

// The installed programs of both widths that hold a version resource.
void realProgramSeeds(SeedWriter& seeds) {
    for (const char* width : {"i686", "x86_64"}) {
        const fs::path path =
            fs::path("/usr") / (std::string(width) + "-w64-mingw32") / "lib/zlib1.dll";
        std::ifstream in(path, std::ios::binary);
        if (in) {
            seeds.write(
                "pe_version", std::string("zlib1-") + width,
                Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
    }
}

// A folder map input (fuzz/folder_map.h): each entry its byte, its length and its bytes.
Bytes folderMapInput(const std::vector<std::pair<uint8_t, Bytes>>& entries) {
    InputWriter input;
    for (const auto& [entry, bytes] : entries) {
        input.byte(entry).le32(static_cast<uint32_t>(bytes.size())).bytes(bytes);
    }
    return input.result();
}

void folderMapSeeds(SeedWriter& seeds, const MapMembers& members, const std::string& tag) {
    constexpr uint8_t LinkOut = 0x10;
    constexpr uint8_t Folder = 0x20;
    constexpr uint8_t LinkInside = 0x30;
    seeds.write("folder_map", tag + "-members",
                folderMapInput({{2, members.blp},
                                {1, members.wts},
                                {0, members.w3i},
                                {3, members.mmp},
                                {9, bytesOf("script")}}));
    seeds.write("folder_map", tag + "-other-case",
                folderMapInput({{5, members.w3i}, {6, members.blp}, {7, bytesOf("nested")}}));
    seeds.write("folder_map", tag + "-links",
                folderMapInput({{9, bytesOf("script")},
                                {LinkOut | 0, members.w3i},
                                {LinkInside | 1, {}},
                                {LinkOut | 2, members.blp}}));
    seeds.write("folder_map", tag + "-info-folder",
                folderMapInput({{Folder | 0, {}}, {1, members.wts}}));
}

// Writes the seeds that need real maps and appends to contents, so it must run before the
// functions that read contents. Appending at the end keeps the sample text first.
void realMapSeeds(SeedWriter& seeds, const std::vector<RealMap>& maps, Contents& contents) {
    for (const RealMap& map : maps) {
        std::ifstream in(map.path, std::ios::binary);
        seeds.write("archive", map.tag + "-whole",
                    Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        // The small archive is rebuilt only when all four members were found; a missing listfile
        // becomes an empty one.
        if (map.blp && map.wts && map.w3i && map.mmp) {
            archiveSeeds(seeds,
                         {*map.blp, *map.wts, *map.w3i, *map.mmp, map.listfile.value_or(Bytes{})},
                         map.tag + "-members", false);
        }
        if (map.blp) {
            seeds.write("preview", map.tag, *map.blp);
        }
        if (map.mmp) {
            seeds.write("markers", map.tag, *map.mmp);
        }
        if (map.w3i) {
            // Without a wts the seed is still written, and the target then sees an empty trigger
            // string member.
            seeds.write("w3i", map.tag, w3iInput(*map.w3i, map.wts.value_or(Bytes{})));
            contents.items.emplace_back(map.tag + "-w3i", firstBytes(*map.w3i, SectorSize));
        }
        if (map.wts) {
            contents.items.emplace_back(map.tag + "-wts", firstBytes(*map.wts, SectorSize));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT [--fixtures-only]\n", argv[0]);
        return 2;
    }
    const bool fixturesOnly = argc > 2 && std::string_view(argv[2]) == "--fixtures-only";
    SeedWriter seeds(argv[1]);
    Contents contents;
    contents.items.emplace_back("text", test::sampleText(SectorSize));
    contents.items.emplace_back("short-text", test::sampleText(100, 7));
    contents.items.emplace_back("noise", test::randomBytes(512));
    contents.items.emplace_back("pcm", tonePcm(SectorSize / 2));

    archiveSeeds(seeds, fixtureMembers(), "fixture", true);
    folderMapSeeds(seeds, fixtureMembers(), "fixture");
    w3iSeeds(seeds);
    previewSeeds(seeds);
    tgaSeeds(seeds);
    markerSeeds(seeds);
    settingsSeeds(seeds);
    settingsImportSeeds(seeds);
    userRegSeeds(seeds);
    adpcmSeeds(seeds);
    peVersionSeeds(seeds);
    if (!fixturesOnly) {
        realMapSeeds(seeds, readRealMaps(), contents);
        realProgramSeeds(seeds);
    }
    sectorSeeds(seeds, contents);
    explodeSeeds(seeds, contents);
    huffmanSeeds(seeds, contents);
    std::printf("wrote %zu seeds to %s\n", seeds.written(), argv[1]);
    return 0;
}
