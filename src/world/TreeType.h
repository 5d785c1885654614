#pragma once
// One tree kind with its collision shape. Lengths are per unit of a tree's scale, world units above
// the tree's base point.
#include <glm/vec3.hpp>

struct TreeType {
    bool conifer = false;       // cone-shaped crown (kinds 3, 4); else an ellipsoid crown
    float trunkRadius = 0.0f;   // radius of the solid trunk cylinder
    float crownBottom = 0.0f;   // lowest height of the crown
    float crownTop = 0.0f;      // highest height of the crown, also the trunk cylinder's height
    glm::vec3 crownCenter{0.0f};  // crown centre relative to the base point, unrotated frame
    float crownRadius = 0.0f;   // horizontal radius of the crown
    float crownHalfHeight = 0.0f;  // vertical half extent of the crown
};
