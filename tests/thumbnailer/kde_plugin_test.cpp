// The KDE thumbnail plugin through its entry point, as KDE's thumbnail worker loads it: the
// built plugin opened with dlopen, a creator from new_creator(), and its pictures compared,
// pixel for pixel, with those tolvane-thumbnailer writes for the other file managers.

#include "tests/support/archive_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <QImage>
#include <QString>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <kio/thumbcreator.h>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

// The plugin, loaded as the worker loads it, and a creator of its own.
class LoadedPlugin {
  public:
    LoadedPlugin() : library_(dlopen(TOLVANE_KDE_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL)) {
        if (!library_) {
            ADD_FAILURE() << "dlopen: " << dlerror();
            return;
        }
        auto create = reinterpret_cast<newCreator>(dlsym(library_, "new_creator"));
        if (!create) {
            ADD_FAILURE() << "the plugin has no new_creator";
            return;
        }
        creator_.reset(create());
    }
    ~LoadedPlugin() {
        creator_.reset();
        if (library_) {
            dlclose(library_);
        }
    }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    ThumbCreator* creator() const { return creator_.get(); }

  private:
    void* library_;
    std::unique_ptr<ThumbCreator> creator_;
};

QImage plainPixels(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The plugin's picture of map at width x height against tolvane-thumbnailer's at the smaller
// of the two: both or neither, and then the same size and pixels.
void expectTheThumbnailersPicture(ThumbCreator& creator, const fs::path& map, int width,
                                  int height) {
    TempDir out;
    const fs::path png = out.path() / "thumbnail.png";
    const ProgramRun run =
        runProgram(TOLVANE_THUMBNAILER_PATH, out.path(),
                   {"-s", std::to_string(std::min(width, height)), map.string(), png.string()});
    QImage image;
    const bool made = creator.create(QString::fromStdString(map.string()), width, height, image);
    ASSERT_EQ(made, run.exitCode == 0) << run.err;
    if (!made) {
        EXPECT_TRUE(image.isNull());
        return;
    }
    const QImage expected(QString::fromStdString(png.string()));
    ASSERT_FALSE(expected.isNull());
    ASSERT_EQ(image.size(), expected.size());
    EXPECT_TRUE(plainPixels(image) == plainPixels(expected));
}

// A width x height picture: a colour gradient, its alpha falling from opaque to half.
std::vector<uint8_t> gradient(uint16_t width, uint16_t height) {
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 255 / width),
                                     static_cast<uint8_t>(y * 255 / height),
                                     static_cast<uint8_t>((x + y) & 0xFF),
                                     static_cast<uint8_t>(255 - y * 128 / height)});
        }
    }
    return rgba;
}

TEST(KdePluginTest, MapsGetTheThumbnailersPicture) {
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.creator());
    TempDir folder;
    ArchiveBuilder minimap;
    minimap.add("war3mapMap.blp", buildBlp(encodeJpeg4(knownPicture(), 256, 256)));
    minimap.add("war3map.mmp", buildMmp({MmpIcon{2, 100, 100, {0, 0, 255, 0}},
                                         MmpIcon{2, 40, 201, {255, 0, 0, 0}}}));
    ArchiveBuilder custom;
    custom.add("war3mapMap.blp", buildBlp(encodeJpeg4(knownPicture(), 256, 256)));
    custom.add("war3mapPreview.tga", buildTga(gradient(200, 100), 200, 100));
    struct Case {
        fs::path map;
        int width;
        int height;
    };
    std::vector<Case> cases = {
        {writeArchiveFile(folder.path(), "minimap.w3x", minimap.bytes()), 128, 128},
        {writeArchiveFile(folder.path(), "minimap.w3x", minimap.bytes()), 512, 512},
        {writeArchiveFile(folder.path(), "custom.w3x", custom.bytes()), 300, 64},
        {writeArchiveFile(folder.path(), "custom.w3x", custom.bytes()), 150, 150},
    };
    for (const fs::path& map : sharedMapFiles()) {
        cases.push_back({map, 256, 256});
        cases.push_back({map, 96, 128});
    }
    for (const Case& test : cases) {
        SCOPED_TRACE(test.map.filename().string() + " at " + std::to_string(test.width) + " x " +
                     std::to_string(test.height));
        expectTheThumbnailersPicture(*plugin.creator(), test.map, test.width, test.height);
    }
}

TEST(KdePluginTest, WhatIsNoMapGetsNoPicture) {
    LoadedPlugin plugin;
    ASSERT_TRUE(plugin.creator());
    TempDir folder;
    const fs::path text = folder.path() / "notes.w3x";
    std::ofstream(text) << "ceci est un texte";
    for (const fs::path& path : {text, folder.path() / "absent.w3x", folder.path()}) {
        SCOPED_TRACE(path.string());
        QImage image;
        EXPECT_FALSE(
            plugin.creator()->create(QString::fromStdString(path.string()), 128, 128, image));
        EXPECT_TRUE(image.isNull());
    }
    QImage image;
    const fs::path map =
        writeArchiveFile(folder.path(), "map.w3x",
                         ArchiveBuilder()
                             .add("war3mapMap.blp", buildBlp(encodeJpeg4(knownPicture(), 256, 256)))
                             .bytes());
    EXPECT_FALSE(plugin.creator()->create(QString::fromStdString(map.string()), 0, 128, image));
    EXPECT_TRUE(image.isNull());
}

} // namespace
} // namespace tolvane::test
