#pragma once
// One vertex of the stick-gimbal meshes: 40 bytes, the layout of the gimbal pipeline's input.
struct GimbalVertex {
    float position[3];  // model units
    float normal[3];
    float colour[4];    // RGBA, 0..1
};
static_assert(sizeof(GimbalVertex) == 40, "the gimbal pipeline reads 40-byte vertices");
