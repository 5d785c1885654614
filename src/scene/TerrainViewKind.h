#pragma once
// Which view the generated airfield's uniforms are written for.
enum class TerrainViewKind {
    Bake,  // one face of the pre-rendered cubemap
    Live,  // the view flown in
};
