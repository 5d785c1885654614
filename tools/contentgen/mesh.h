#pragma once
// Polygon models of the content generators and their Wavefront OBJ / MTL output. Texture
// coordinates are kept with v growing downwards in the image (row 0 at the top) and written to the
// OBJ as (u, 1 - v), which is what a loader that flips v back expects.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

struct MeshVertex {
    glm::vec3 p{0.0f};
    glm::vec3 n{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

struct MeshTriangle {
    uint32_t a, b, c;
    int material;  // index into Model::materials
};

struct MeshShape {
    std::string name;
    std::vector<MeshVertex> verts;
    std::vector<MeshTriangle> tris;
};

struct Material {
    std::string name;
    glm::vec3 kd{0.8f};
    glm::vec3 ks{0.2f};
    float ns = 32.0f;
    std::string mapKd;  // texture file name in the model folder, empty for none
};

struct Model {
    std::vector<Material> materials;
    std::vector<MeshShape> shapes;

    // Index of the material with that name; adds it (untextured, grey) when new.
    int material(const std::string& name);
    int addMaterial(const Material& m);
    // Starts a new shape; later primitives go into it.
    MeshShape& beginShape(const std::string& name);
    MeshShape& current() { return shapes.back(); }
    size_t triangleCount() const;
};

// A transform applied to points (and, by its inverse transpose, to normals) of a primitive.
using Mat4 = glm::mat4;
Mat4 translation(const glm::vec3& t);
Mat4 rotationX(float radians);
Mat4 rotationY(float radians);
Mat4 rotationZ(float radians);

// Primitives; each adds to the current shape with material `mat`. uvScale maps the primitive's
// natural size (millimetres) to texture repeats where noted.
void addBox(Model& m, int mat, const glm::vec3& centre, const glm::vec3& half, const Mat4& xf = Mat4(1.0f),
            float uvPerUnit = 0.0f);
// Cylinder (or cone frustum) from a to b; segments around; capped ends when caps is true.
void addCylinder(Model& m, int mat, const glm::vec3& a, const glm::vec3& b, float ra, float rb, int segments,
                 bool caps = true, const Mat4& xf = Mat4(1.0f));
void addEllipsoid(Model& m, int mat, const glm::vec3& centre, const glm::vec3& radii, int segments, int rings,
                  const Mat4& xf = Mat4(1.0f));
// Circle of radius r swept along a polyline (bends mitred by averaging directions), capped.
void addTube(Model& m, int mat, const std::vector<glm::vec3>& path, float r, int segments,
             const Mat4& xf = Mat4(1.0f));

// A loft through rings of points. Every ring has the same count; ring i, point j has texture
// coordinate uv(i, j). Closed rings wrap around (the seam is duplicated for its texture
// coordinates and its normals averaged). capStart / capEnd close the ends with a fan.
struct LoftRing {
    std::vector<glm::vec3> points;
};
void addLoft(Model& m, int mat, const std::vector<LoftRing>& rings, bool closedRing,
             const std::function<glm::vec2(size_t ring, size_t point)>& uv, bool capStart, bool capEnd,
             int capMat = -1);

// Writes name.obj and name.mtl into folder; false on failure.
bool writeObj(const Model& m, const std::string& folder, const std::string& name);
