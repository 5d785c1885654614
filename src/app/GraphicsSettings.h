#pragma once
// The thirteen values that scale what drawing costs. The field order is the order of the
// `graphics_user` settings key and is also the record's layout. Defaults are the High preset.
#include <cstdint>

struct GraphicsSettings {
    int32_t antialiasing = 64;        // wanted multisample count, 1 = off; the device maximum caps it
    uint32_t shadowQuality = 2048;    // edge of the sun's shadow map, texels
    bool slowShadows = false;         // shadow maps are not redrawn every frame
    bool simpleLighting = false;      // plain shader variants, no rotor blur
    int32_t modelTextures = 8192;     // largest edge of a model texture, texels
    int32_t airfieldPhotos = 0;       // largest edge of an airfield photo face, texels; 0 = no limit
    bool lighterTerrain = false;      // fewer trees and simpler ground on 3D airfields
    bool preRenderedTerrain = false;  // the 3D landscape is baked into the sky box when it loads
    uint32_t terrainShadows = 4096;   // edge of the terrain's shadow map, texels
    bool animatedSea = true;          // the ocean surface of 3D airfields moves
    bool rotorDustAndSmoke = true;    // rotor-wash dust and exhaust smoke are simulated and drawn
    float pilotRange = 3000.0f;       // other pilots farther than this from the eye are not drawn, world units
    bool simplifiedPilots = false;    // other pilots (but the followed one) are drawn as boxes
};
