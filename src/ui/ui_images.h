#pragma once
// Pictures of the user interface: decoded and uploaded once on first request, kept under a string key
// until cleanup; a missing or undecodable picture is cached as an empty entry and never retried.
#include <functional>
#include <string>

#include "ui/UiImageCache.h"

// The module's cache (main thread only).
UiImageCache& uiImageCache();
// Sets the renderer's upload hook for pictures requested from now on.
void setUiImageUpload(UiImageUpload upload);
// The cached entry for `key`, loading `path` (through the data pack) on the first request. The pointer
// stays valid until releaseUiImages.
UiImage* loadUiImage(const std::string& key, const std::string& path);
// The About logo ("__about_logo__", misc/logo.png).
UiImage* aboutLogoTexture();
// The switch icon ("__switch_icon__", misc/switch.png).
UiImage* switchIconTexture();
// An airfield's preview ("__airfield_" + id): skybox/<id>/view.png, else skybox/<id>_pc/view.png. An id
// that is not a plain content id gets an empty entry and reads no file.
UiImage* airfieldPreviewTexture(const std::string& airfieldId);
// Hands every entry to `destroy` (which frees its texture id, sampler, view, image, memory), then
// empties the cache; the upload hook stays.
void releaseUiImages(const std::function<void(UiImage&)>& destroy);
