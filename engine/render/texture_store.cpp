/*
 * Turns decoded texture images into managed-pool Direct3D 9 textures and keeps them under the hash
 * of their name. A store builds a 1 x 1 white texture first, so a lookup has something to return
 * from construction on. The front end's loader fills a new store from a fixed list of game files,
 * and a later image replaces an earlier one of the same hash. An image that cannot be uploaded is
 * logged and skipped, while an exception from reading a file ends the whole load.
 */
#include "engine/render/texture_store.h"

#include "common/log.h"
#include "common/paths.h"
#include "engine/data/file_access.h"

#include <cstring>
#include <memory>
#include <stdexcept>

namespace velk {
namespace {

D3DFORMAT direct3DFormat(TextureFormat format) {
    switch (format) {
    case TextureFormat::argb: return D3DFMT_A8R8G8B8;
    case TextureFormat::xrgb: return D3DFMT_X8R8G8B8;
    case TextureFormat::dxt1: return D3DFMT_DXT1;
    case TextureFormat::dxt3: return D3DFMT_DXT3;
    case TextureFormat::dxt5: return D3DFMT_DXT5;
    }
    return D3DFMT_A8R8G8B8;
}

bool isBlockFormat(TextureFormat format) {
    return format == TextureFormat::dxt1 || format == TextureFormat::dxt3 || format == TextureFormat::dxt5;
}

// Loads a file's images; an error about its contents names the file.
std::vector<TextureImage> imagesOfFile(const std::string& path) {
    // Loading stays outside the try block, so its errors pass through unchanged; only errors from
    // decoding get the path put in front.
    const ChunkFile file = loadChunkFile(path);
    try {
        return loadTextureImages(file);
    } catch (const std::exception& error) {
        const std::string message = error.what();
        // A message that already starts with the path is rethrown as it is, so the path does not
        // appear twice.
        if (message.rfind(path, 0) == 0) throw;
        throw std::runtime_error(path + ": " + message);
    }
}

}  // namespace

ComPtr<IDirect3DTexture9> uploadTexture(IDirect3DDevice9* device, const TextureImage& image) {
    ComPtr<IDirect3DTexture9> texture;
    // The record's sizes are not trusted: short pixel data would be read past.
    if (image.width == 0 || image.height == 0 ||
        textureChainSize(image.format, image.width, image.height, image.mipCount) > image.pixels.size())
        return texture;
    if (FAILED(device->CreateTexture(image.width, image.height, image.mipCount, 0, direct3DFormat(image.format),
                                     D3DPOOL_MANAGED, texture.put(), nullptr)))
        return ComPtr<IDirect3DTexture9>();
    uint32_t width = image.width, height = image.height;
    size_t offset = 0;
    for (uint32_t level = 0; level < image.mipCount; ++level) {
        const size_t levelSize = static_cast<size_t>(textureLevelSize(image.format, width, height));
        // Block formats hold one row per four lines of pixels, rounded up: height 10 gives (10 +
        // 3) / 4 = 3 rows, and heights 2 and 1 still give one.
        const uint32_t rows = isBlockFormat(image.format) ? (height + 3) / 4 : height;
        const size_t rowBytes = levelSize / rows;
        D3DLOCKED_RECT locked{};
        if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) return ComPtr<IDirect3DTexture9>();
        // Copied row by row because the pitch of the locked level may be larger than a tightly
        // packed source row.
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t{row} * static_cast<size_t>(locked.Pitch),
                        image.pixels.data() + offset + row * rowBytes, rowBytes);
        texture->UnlockRect(level);
        offset += levelSize;
        // Each side stops at 1 on its own: 64 x 16 goes on as 32 x 8, 16 x 4, 8 x 2, 4 x 1, 2 x 1
        // and 1 x 1.
        width = std::max<uint32_t>(1, width / 2);
        height = std::max<uint32_t>(1, height / 2);
    }
    return texture;
}

TextureStore::TextureStore(IDirect3DDevice9* device) : device_(device) {
    TextureImage white;
    // Format and level count keep their defaults, argb and 1, so four bytes are the whole chain.
    white.width = white.height = 1;
    white.pixels = {0xFF, 0xFF, 0xFF, 0xFF};
    fallback_ = uploadTexture(device_, white);
    if (!fallback_) throw std::runtime_error("Ersatztextur nicht anlegbar");
}

bool TextureStore::add(const TextureImage& image) {
    ComPtr<IDirect3DTexture9> texture = uploadTexture(device_, image);
    if (!texture) {
        logLine("Textur %s (%ux%u) nicht anlegbar", image.name.c_str(), unsigned{image.width}, unsigned{image.height});
        return false;
    }
    textures_[image.nameHash] = std::move(texture);
    return true;
}

size_t TextureStore::addAll(const std::vector<TextureImage>& images) {
    size_t made = 0;
    for (const TextureImage& image : images) made += add(image) ? 1 : 0;
    return made;
}

IDirect3DTexture9* TextureStore::find(uint32_t nameHash) const {
    auto it = textures_.find(nameHash);
    // The pointer is borrowed: the store keeps the reference, so callers must not release it.
    return it != textures_.end() ? it->second.get() : fallback_.get();
}

std::unique_ptr<TextureStore> frontendTextures(IDirect3DDevice9* device, const std::string& gameFolder) {
    auto store = std::make_unique<TextureStore>(device);
    for (const char* relative :
         {"Global\\GLOBALA.BUN", "Languages\\LanguageTextures.bin", "Global\\GLOBALB.BUN", "FrontEnd\\FrontB.lzc"}) {
        const std::vector<TextureImage> images = imagesOfFile(joinPath(gameFolder, relative));
        store->addAll(images);
        logLine("Frontend: %u Texturen aus %s", static_cast<unsigned>(images.size()), relative);
    }
    unsigned maps = 0;
    for (const TextureImage& image : imagesOfFile(joinPath(gameFolder, "Global\\DYNTEX.BIN"))) {
        const std::string& n = image.name;
        if (n.rfind("TRACK_", 0) == 0 || n.rfind("SPRINT_TRACKS_BACK", 0) == 0 || n.rfind("DRIFT_TRACKS_BACK", 0) == 0) {
            store->add(image);
            ++maps;
        }
    }
    logLine("Frontend: %u Streckenkarten aus Global\\DYNTEX.BIN", maps);
    return store;
}

}  // namespace velk
