/*
 * Builds polygon models from primitive solids and writes them as Wavefront OBJ and MTL text. Every
 * primitive appends vertices and triangles to the last shape of the model, so beginShape must come
 * before any primitive, and triangle indices are local to their shape. Boxes and cylinders
 * transform each vertex through pushVertex. Ellipsoids and tubes instead build rings of already
 * transformed points and hand them to addLoft, which derives smooth normals, picks the outward
 * winding and adds end caps. writeObj then turns the shape-local indices into the file's global
 * 1-based ones.
 */
#include "mesh.h"

#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>

// A new name gets a default Material (kd 0.8, no texture) through addMaterial; its duplicate
// search cannot match here, since this loop already checked.
int Model::material(const std::string& name) {
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i].name == name) return static_cast<int>(i);
    Material m;
    m.name = name;
    return addMaterial(m);
}

// An existing name is overwritten in place, so triangles already holding that index keep it and
// simply see the new properties.
int Model::addMaterial(const Material& m) {
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i].name == m.name) {
            materials[i] = m;
            return static_cast<int>(i);
        }
    materials.push_back(m);
    return static_cast<int>(materials.size() - 1);
}

MeshShape& Model::beginShape(const std::string& name) {
    // push_back can reallocate shapes, so a reference from an earlier beginShape or current() is
    // invalid after this call.
    shapes.push_back(MeshShape{name, {}, {}});
    return shapes.back();
}

size_t Model::triangleCount() const {
    size_t n = 0;
    for (const MeshShape& s : shapes) n += s.tris.size();
    return n;
}

Mat4 translation(const glm::vec3& t) { return glm::translate(Mat4(1.0f), t); }
Mat4 rotationX(float a) { return glm::rotate(Mat4(1.0f), a, glm::vec3(1, 0, 0)); }
Mat4 rotationY(float a) { return glm::rotate(Mat4(1.0f), a, glm::vec3(0, 1, 0)); }
Mat4 rotationZ(float a) { return glm::rotate(Mat4(1.0f), a, glm::vec3(0, 0, 1)); }

namespace {

constexpr float kPi = 3.14159265358979f;

// Normals go through the inverse transpose of xf's upper 3x3 so they stay perpendicular to
// surfaces under non-uniform scale. A normal that collapses to zero length falls back to +y.
// Returns the vertex index within the shape.
uint32_t pushVertex(MeshShape& s, const Mat4& xf, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(xf)));
    MeshVertex v;
    v.p = glm::vec3(xf * glm::vec4(p, 1.0f));
    const glm::vec3 tn = nm * n;
    const float len = glm::length(tn);
    v.n = len > 1e-12f ? tn / len : glm::vec3(0, 1, 0);
    v.uv = uv;
    s.verts.push_back(v);
    return static_cast<uint32_t>(s.verts.size() - 1);
}

// Orthonormal pair perpendicular to a unit direction.
void basisFor(const glm::vec3& d, glm::vec3& u, glm::vec3& w) {
    // The helper axis avoids crossing nearly parallel vectors. When |d.y| is 0.9 or more, x is
    // used instead of y. Because d and u are orthonormal, w needs no normalising.
    const glm::vec3 helper = std::fabs(d.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    u = glm::normalize(glm::cross(helper, d));
    w = glm::cross(d, u);
}

}  // namespace

void addBox(Model& m, int mat, const glm::vec3& c, const glm::vec3& h, const Mat4& xf, float uvPerUnit) {
    MeshShape& s = m.current();
    static const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // Two axes spanning the face, so that (u x v) points along n.
        glm::vec3 u = std::fabs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        glm::vec3 v = glm::cross(n, u);
        u = glm::cross(v, n);
        // The face centre sits out along n by the half extent on n's axis. For example, n =
        // (-1,0,0) and h = (2,3,4) give fc = c - (2,0,0), and hu and hv pick the half extents on
        // u's and v's axes.
        const glm::vec3 fc = c + n * glm::dot(glm::abs(n), h);
        const float hu = glm::dot(glm::abs(u), h), hv = glm::dot(glm::abs(v), h);
        uint32_t idx[4];
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 p = fc + u * (su[k] * hu) + v * (sv[k] * hv);
            // With uvPerUnit above zero, coordinates are face-centred lengths times the scale and
            // may be negative. Otherwise each face spans 0..1, with the sv = +1 edge at v = 0, the
            // top of the image.
            glm::vec2 uv = uvPerUnit > 0.0f ? glm::vec2((su[k] * hu) * uvPerUnit, (sv[k] * hv) * uvPerUnit)
                                            : glm::vec2((su[k] + 1) * 0.5f, (1 - sv[k]) * 0.5f);
            idx[k] = pushVertex(s, xf, p, n, uv);
        }
        // The corners run counter-clockwise about n because u x v = n, so both triangles face
        // outward.
        s.tris.push_back({idx[0], idx[1], idx[2], mat});
        s.tris.push_back({idx[0], idx[2], idx[3], mat});
    }
}

void addCylinder(Model& m, int mat, const glm::vec3& a, const glm::vec3& b, float ra, float rb, int seg, bool caps,
                 const Mat4& xf) {
    MeshShape& s = m.current();
    const glm::vec3 axis = b - a;
    const float len = glm::length(axis);
    // A zero-length axis adds nothing.
    if (len < 1e-6f) return;
    const glm::vec3 d = axis / len;
    glm::vec3 u, w;
    basisFor(d, u, w);
    // The side normal radial + d*(ra-rb)/len is perpendicular to the slanted side. For ra = 2, rb
    // = 1 and len = 1 it leans 45 degrees toward b.
    const float slope = (ra - rb) / len;
    const uint32_t base = static_cast<uint32_t>(s.verts.size());
    // There are seg + 1 columns, so the seam is duplicated and u runs from 0 to 1 without
    // wrapping. Each column pushes its a-end vertex and then its b-end vertex, which is why
    // indices step by 2.
    for (int i = 0; i <= seg; ++i) {
        const float t = float(i) / seg, ang = t * 2.0f * kPi;
        const glm::vec3 radial = u * std::cos(ang) + w * std::sin(ang);
        const glm::vec3 n = glm::normalize(radial + d * slope);
        pushVertex(s, xf, a + radial * ra, n, {t, 1.0f});
        pushVertex(s, xf, b + radial * rb, n, {t, 0.0f});
    }
    for (int i = 0; i < seg; ++i) {
        // i0 and i1 are column i at ends a and b; i2 and i3 are the same ends on column i + 1.
        const uint32_t i0 = base + 2 * i, i1 = i0 + 1, i2 = i0 + 2, i3 = i0 + 3;
        s.tris.push_back({i0, i2, i3, mat});
        s.tris.push_back({i0, i3, i1, mat});
    }
    if (!caps) return;
    for (int end = 0; end < 2; ++end) {
        const glm::vec3 c = end ? b : a;
        const float r = end ? rb : ra;
        // A zero radius, such as a cone tip, gets no cap.
        if (r <= 0.0f) continue;
        const glm::vec3 n = end ? d : -d;
        const uint32_t centre = pushVertex(s, xf, c, n, {0.5f, 0.5f});
        // Cap rim vertices are separate from the side vertices so they can carry the flat cap
        // normal and disc texture coordinates.
        const uint32_t ring = static_cast<uint32_t>(s.verts.size());
        for (int i = 0; i < seg; ++i) {
            const float ang = float(i) / seg * 2.0f * kPi;
            const glm::vec3 radial = u * std::cos(ang) + w * std::sin(ang);
            pushVertex(s, xf, c + radial * r, n, {0.5f + 0.5f * std::cos(ang), 0.5f + 0.5f * std::sin(ang)});
        }
        for (int i = 0; i < seg; ++i) {
            const uint32_t p0 = ring + i, p1 = ring + (i + 1) % seg;
            // The two ends wind oppositely, matching their opposite normals, -d at a and d at b.
            if (end) s.tris.push_back({centre, p0, p1, mat});
            else s.tris.push_back({centre, p1, p0, mat});
        }
    }
}

// At i = 0 and i = rings, sin(th) is 0, so every point of the ring collapses to a pole. addLoft's
// pole normal rule and degenerate-triangle skip handle those rings. Points are transformed here,
// so addLoft sees final positions, and v runs from 1 at the -y pole to 0 at the +y pole.
void addEllipsoid(Model& m, int mat, const glm::vec3& c, const glm::vec3& r, int seg, int rings, const Mat4& xf) {
    std::vector<LoftRing> loft;
    for (int i = 0; i <= rings; ++i) {
        const float th = kPi * i / rings;  // from -y pole to +y pole
        LoftRing ring;
        for (int j = 0; j < seg; ++j) {
            const float ph = 2.0f * kPi * j / seg;
            const glm::vec3 p = c + glm::vec3(r.x * std::sin(th) * std::cos(ph), -r.y * std::cos(th),
                                              r.z * std::sin(th) * std::sin(ph));
            ring.points.push_back(glm::vec3(xf * glm::vec4(p, 1.0f)));
        }
        loft.push_back(ring);
    }
    addLoft(m, mat, loft, true,
            [&](size_t i, size_t j) { return glm::vec2(float(j) / seg, 1.0f - float(i) / rings); }, false, false);
}

void addTube(Model& m, int mat, const std::vector<glm::vec3>& path, float r, int seg, const Mat4& xf) {
    // A path of fewer than two points adds nothing.
    if (path.size() < 2) return;
    std::vector<LoftRing> loft;
    glm::vec3 u0, w0;
    basisFor(glm::normalize(path[1] - path[0]), u0, w0);
    for (size_t i = 0; i < path.size(); ++i) {
        glm::vec3 d;
        if (i == 0) d = path[1] - path[0];
        else if (i + 1 == path.size()) d = path[i] - path[i - 1];
        else d = glm::normalize(path[i] - path[i - 1]) + glm::normalize(path[i + 1] - path[i]);
        d = glm::normalize(d);
        // Parallel transport of the frame keeps the rings from twisting at bends.
        glm::vec3 u = u0 - d * glm::dot(u0, d);
        u = glm::normalize(u);
        const glm::vec3 w = glm::cross(d, u);
        u0 = u;
        LoftRing ring;
        for (int j = 0; j < seg; ++j) {
            const float a = 2.0f * kPi * j / seg;
            ring.points.push_back(glm::vec3(xf * glm::vec4(path[i] + (u * std::cos(a) + w * std::sin(a)) * r, 1.0f)));
        }
        loft.push_back(ring);
    }
    addLoft(m, mat, loft, true,
            [&](size_t i, size_t j) { return glm::vec2(float(j) / seg, float(i) / (path.size() - 1)); }, true, true);
}

void addLoft(Model& m, int mat, const std::vector<LoftRing>& rings, bool closed,
             const std::function<glm::vec2(size_t, size_t)>& uv, bool capStart, bool capEnd, int capMat) {
    MeshShape& s = m.current();
    // Fewer than two rings, or fewer than two points in ring 0, adds nothing. Every ring is read
    // with ring 0's point count np, since P wraps j by np.
    if (rings.size() < 2 || rings[0].points.size() < 2) return;
    const size_t nr = rings.size(), np = rings[0].points.size();
    // Closed rings get an extra column, where P(i, np) wraps back to point 0, so the seam has its
    // own texture coordinates.
    const size_t cols = closed ? np + 1 : np;
    auto P = [&](size_t i, size_t j) -> const glm::vec3& { return rings[i].points[j % np]; };
    // Smooth normals from the neighbouring points of the grid (central differences).
    std::vector<glm::vec3> normals(nr * np);
    for (size_t i = 0; i < nr; ++i)
        for (size_t j = 0; j < np; ++j) {
            // One-sided differences are used at the first and last rings and at the ends of open
            // rings.
            const size_t ia = i > 0 ? i - 1 : i, ib = i + 1 < nr ? i + 1 : i;
            size_t ja, jb;
            if (closed) {
                ja = (j + np - 1) % np;
                jb = (j + 1) % np;
            } else {
                ja = j > 0 ? j - 1 : j;
                jb = j + 1 < np ? j + 1 : j;
            }
            glm::vec3 along = P(ib, j) - P(ia, j), around = P(i, jb) - P(i, ja);
            // The sign of this cross product depends on which way the rings run; the facing test
            // below corrects it.
            glm::vec3 n = glm::cross(around, along);
            // At a pole (ring collapsed to a point) use the neighbouring ring's direction.
            if (glm::length(around) < 1e-6f) {
                // The first ring borrows ring 1's tangent and any other ring borrows the previous
                // ring's.
                const size_t k = i == 0 ? 1 : i - 1;
                n = glm::cross(P(k, jb) - P(k, ja), along);
            }
            const float len = glm::length(n);
            normals[i * np + j] = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
        }
    // Rings may run either way round: the side facing away from each ring's centre is the outside.
    double facing = 0.0;
    for (size_t i = 0; i < nr; ++i) {
        glm::vec3 centre(0.0f);
        for (size_t j = 0; j < np; ++j) centre += P(i, j);
        centre /= float(np);
        for (size_t j = 0; j < np; ++j) facing += glm::dot(normals[i * np + j], P(i, j) - centre);
    }
    const bool reversed = facing < 0.0;
    if (reversed)
        for (glm::vec3& n : normals) n = -n;
    const uint32_t base = static_cast<uint32_t>(s.verts.size());
    for (size_t i = 0; i < nr; ++i)
        for (size_t j = 0; j < cols; ++j) {
            MeshVertex v;
            v.p = P(i, j);
            // The duplicated seam column reuses point 0's normal, so both sides of the seam shade
            // alike.
            v.n = normals[i * np + j % np];
            v.uv = uv(i, j);
            s.verts.push_back(v);
        }
    for (size_t i = 0; i + 1 < nr; ++i)
        for (size_t j = 0; j + 1 < cols; ++j) {
            // a and b are adjacent columns on ring i, and c and d are the same columns on ring i +
            // 1. Each quad is split along the a-d diagonal.
            const uint32_t a = base + static_cast<uint32_t>(i * cols + j), b = a + 1;
            const uint32_t c = a + static_cast<uint32_t>(cols), d = c + 1;
            // Skip triangles that collapse at a pole.
            if (glm::length(glm::cross(s.verts[b].p - s.verts[a].p, s.verts[d].p - s.verts[a].p)) > 1e-9f)
                s.tris.push_back(reversed ? MeshTriangle{a, d, b, mat} : MeshTriangle{a, b, d, mat});
            if (glm::length(glm::cross(s.verts[d].p - s.verts[a].p, s.verts[c].p - s.verts[a].p)) > 1e-9f)
                s.tris.push_back(reversed ? MeshTriangle{a, c, d, mat} : MeshTriangle{a, d, c, mat});
        }
    // A negative capMat means the caps use the side material.
    const int cm = capMat >= 0 ? capMat : mat;
    for (int end = 0; end < 2; ++end) {
        if ((end == 0 && !capStart) || (end == 1 && !capEnd)) continue;
        const size_t i = end ? nr - 1 : 0;
        glm::vec3 centre(0.0f);
        for (size_t j = 0; j < np; ++j) centre += P(i, j);
        centre /= float(np);
        glm::vec3 n(0.0f);
        // Summing the cross products of successive centroid spokes gives a vector normal to the
        // ring, with length twice its area. A collapsed ring, such as a pole, gives zero, and its
        // cap is skipped.
        for (size_t j = 0; j < np; ++j) n += glm::cross(P(i, j) - centre, P(i, (j + 1) % np) - centre);
        if (glm::length(n) < 1e-9f) continue;
        n = glm::normalize(n);
        // The cap faces away from the loft's interior.
        const glm::vec3 inward = P(end ? nr - 2 : 1, 0) - P(i, 0);
        const bool flip = glm::dot(n, inward) > 0.0f;
        if (flip) n = -n;
        const uint32_t c = static_cast<uint32_t>(s.verts.size());
        // Cap vertices carry the flat cap normal, and all of them share texture coordinate (0.5,
        // 0.5).
        s.verts.push_back(MeshVertex{centre, n, {0.5f, 0.5f}});
        const uint32_t ring = static_cast<uint32_t>(s.verts.size());
        for (size_t j = 0; j < np; ++j) s.verts.push_back(MeshVertex{P(i, j), n, {0.5f, 0.5f}});
        for (size_t j = 0; j < np; ++j) {
            const uint32_t p0 = ring + static_cast<uint32_t>(j), p1 = ring + static_cast<uint32_t>((j + 1) % np);
            if (flip) s.tris.push_back({c, p1, p0, cm});
            else s.tris.push_back({c, p0, p1, cm});
        }
    }
}

// The MTL file is written and closed before the OBJ is opened. It returns false when either file
// cannot be opened or closed, and whatever was already written stays on disk.
bool writeObj(const Model& m, const std::string& folder, const std::string& name) {
    const std::string mtlPath = folder + "/" + name + ".mtl", objPath = folder + "/" + name + ".obj";
    FILE* mtl = std::fopen(mtlPath.c_str(), "wb");
    if (!mtl) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", mtlPath.c_str());
        return false;
    }
    for (const Material& mat : m.materials) {
        std::fprintf(mtl, "newmtl %s\nKa 0 0 0\nKd %.4f %.4f %.4f\nKs %.4f %.4f %.4f\nNs %.1f\nd 1\nillum 2\n",
                     mat.name.c_str(), mat.kd.r, mat.kd.g, mat.kd.b, mat.ks.r, mat.ks.g, mat.ks.b, mat.ns);
        if (!mat.mapKd.empty()) std::fprintf(mtl, "map_Kd %s\n", mat.mapKd.c_str());
        std::fprintf(mtl, "\n");
    }
    const bool mtlOk = std::fclose(mtl) == 0;
    FILE* obj = std::fopen(objPath.c_str(), "wb");
    if (!obj || !mtlOk) {
        if (obj) std::fclose(obj);
        std::fprintf(stderr, "contentgen: cannot write %s\n", objPath.c_str());
        return false;
    }
    std::fprintf(obj, "mtllib %s.mtl\n", name.c_str());
    // OBJ indices are 1-based and count across the whole file. For example, after a first shape of
    // 8 vertices, the second shape's vertex 0 is written as 9.
    size_t offset = 1;
    // Negative zero prints as "-0.0000"; it is folded to keep the text tidy.
    auto num = [](float v) { return std::fabs(v) < 0.00005f ? 0.0f : v; };
    for (const MeshShape& s : m.shapes) {
        std::fprintf(obj, "o %s\n", s.name.c_str());
        for (const MeshVertex& v : s.verts) std::fprintf(obj, "v %.4f %.4f %.4f\n", num(v.p.x), num(v.p.y), num(v.p.z));
        for (const MeshVertex& v : s.verts) std::fprintf(obj, "vt %.5f %.5f\n", num(v.uv.x), num(1.0f - v.uv.y));
        for (const MeshVertex& v : s.verts) std::fprintf(obj, "vn %.4f %.4f %.4f\n", num(v.n.x), num(v.n.y), num(v.n.z));
        // -2 matches no material index, so each shape's first triangle always emits usemtl. The
        // usemtl line then repeats only when the material changes between consecutive triangles.
        int currentMat = -2;
        for (const MeshTriangle& t : s.tris) {
            if (t.material != currentMat) {
                std::fprintf(obj, "usemtl %s\n", m.materials[t.material].name.c_str());
                currentMat = t.material;
            }
            const size_t a = t.a + offset, b = t.b + offset, c = t.c + offset;
            // One index serves position, texture coordinate and normal, because each vertex stores
            // all three in parallel lists.
            std::fprintf(obj, "f %zu/%zu/%zu %zu/%zu/%zu %zu/%zu/%zu\n", a, a, a, b, b, b, c, c, c);
        }
        offset += s.verts.size();
    }
    if (std::fclose(obj) != 0) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", objPath.c_str());
        return false;
    }
    return true;
}
