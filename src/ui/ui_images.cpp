/*
 * Keeps one table of user-interface pictures, keyed by string, that is filled on first request. A
 * file is read through the data pack, decoded to RGBA and handed to the upload hook, which fills
 * the entry's texture fields. The logo, switch-icon and airfield helpers only build keys and paths
 * for loadUiImage. releaseUiImages passes every entry to a caller's destroy function and then
 * empties the table. A key is never loaded again, so the hook must be set before a picture is
 * first asked for.
 */
#include "ui/ui_images.h"

#include <cstdlib>
#include <vector>

#include "app/data_pack.h"
#include "app/plain_id.h"
#include "render/image_decode.h"

// A function-local static, built on the first call.
UiImageCache& uiImageCache() {
    static UiImageCache cache;
    return cache;
}

void setUiImageUpload(UiImageUpload upload) { uiImageCache().upload = std::move(upload); }

UiImage* loadUiImage(const std::string& key, const std::string& path) {
    UiImageCache& cache = uiImageCache();
    auto found = cache.images.find(key);
    if (found != cache.images.end()) return &found->second;
    // Stored first, so a failure below still leaves the empty entry and no file is read twice.
    UiImage& entry = cache.images.emplace(key, UiImage{}).first->second;
    std::vector<char> bytes;
    // An unreadable or empty file leaves the entry empty.
    if (!readPackFile(path, bytes) || bytes.empty()) return &entry;
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = decodeImageRgba(bytes.data(), bytes.size(), &width, &height, &channels);
    if (!pixels) return &entry;
    // A picture with no area stays empty, which also keeps the aspect division below from dividing
    // by zero.
    if (width <= 0 || height <= 0) {
        std::free(pixels);
        return &entry;
    }
    // Without a hook the decoded pixels are only freed, and the entry stays empty.
    if (cache.upload) {
        UiImage loaded;
        // For example, 512×256 gives 2.0, which the logo drawing uses as width per unit of height.
        loaded.aspect = float(width) / float(height);
        try {
            cache.upload(pixels, width, height, loaded);
        } catch (...) {
            std::free(pixels);
            throw;
        }
        entry = loaded;
    }
    std::free(pixels);
    return &entry;
}

UiImage* aboutLogoTexture() { return loadUiImage("__about_logo__", "./misc/logo.png"); }

UiImage* switchIconTexture() { return loadUiImage("__switch_icon__", "./misc/switch.png"); }

UiImage* airfieldPreviewTexture(const std::string& airfieldId) {
    const std::string key = "__airfield_" + airfieldId;
    // An id that fails the plain-id test never becomes part of a file path.
    if (!isPlainId(airfieldId)) {
        UiImageCache& cache = uiImageCache();
        return &cache.images.try_emplace(key).first->second;
    }
    std::string path = "./skybox/" + airfieldId + "/view.png";
    // The fallback check runs only before the first load. Later calls find the key, and
    // loadUiImage ignores the path.
    if (uiImageCache().images.find(key) == uiImageCache().images.end() && !packFileExists(path))
        path = "./skybox/" + airfieldId + "_pc/view.png";
    return loadUiImage(key, path);
}

void releaseUiImages(const std::function<void(UiImage&)>& destroy) {
    UiImageCache& cache = uiImageCache();
    if (destroy)
        for (auto& [key, image] : cache.images) destroy(image);
    cache.images.clear();
}
