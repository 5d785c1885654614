#pragma once
// A small software renderer for preview pictures of generated models: z-buffered triangles with
// perspective-correct texture coordinates, two-sided Lambert and Blinn lighting, supersampled.
#include <map>
#include <string>

#include "image.h"
#include "mesh.h"

struct PreviewView {
    glm::vec3 eye{0.0f}, target{0.0f}, up{0.0f, 1.0f, 0.0f};
    float fovYDegrees = 30.0f;
    int width = 480, height = 320;
    int supersample = 3;
    glm::vec3 lightDir{-0.4f, -0.8f, -0.45f};  // direction the light travels
    Rgba background{0, 0, 0, 0};                // painted where no triangle lands
};

// Renders the model; textures are looked up by material map_Kd file name.
Image renderPreview(const Model& model, const std::map<std::string, Image>& textures, const PreviewView& view);
