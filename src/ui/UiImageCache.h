#pragma once
// The user interface's picture cache: key -> UiImage, plus the renderer's upload hook.
#include <functional>
#include <string>
#include <unordered_map>

#include "ui/UiImage.h"

// Uploads decoded RGBA8 pixels (width x height x 4, rows top to bottom) into `entry`'s image, memory,
// view, sampler and textureId. May throw (a sampler failure does); the entry then stays empty.
using UiImageUpload = std::function<void(const unsigned char* rgba, int width, int height, UiImage& entry)>;

struct UiImageCache {
    std::unordered_map<std::string, UiImage> images;  // node-based: entry addresses never move
    UiImageUpload upload;                             // null: every picture is cached empty
};
