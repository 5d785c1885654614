#pragma once
// How far a tree mesh reaches from its base point at scale 1, world units: across (from the trunk's
// axis, swaying included) and up and down.
struct TreeMeshReach {
    float across = 0.0f;
    float low = 0.0f;
    float high = 0.0f;
};
