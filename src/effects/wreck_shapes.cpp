// Part shapes of the wreck: convex hulls (a box where the hull is degenerate), their mass
// properties and surface, the shape cache, and our own buoyancy on that surface.
#include <btBulletDynamicsCommon.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include <glm/geometric.hpp>

#include "effects/wreck_world.h"

#include "app/Settings.h"
#include "sim/HeliState.h"

namespace {

constexpr size_t kShapeCacheEntries = 17;
// Bullet keeps a collision margin around a hull; below about 0.02 units thin parts (blades) lying
// flat sink through the ground, so the hull keeps its full size and the margin lies outside it.
constexpr float kHullMargin = 0.02f;
constexpr float kBoxMargin = 0.01f;
constexpr float kMinBoxHalfExtent = 0.03f;
constexpr float kMinHullThickness = 0.005f; // volume per largest bounds face below this: a sheet

struct CacheEntry {
    PartShapeKey key;
    PartShapeRef shape;
};

// Oldest first. Owns a reference to every cached shape.
std::deque<CacheEntry>& shapeCache() {
    static std::deque<CacheEntry> cache;
    return cache;
}

bool sameKey(const PartShapeKey& a, const PartShapeKey& b) {
    return a.pointCount == b.pointCount && a.scale == b.scale && a.contentHash == b.contentHash && a.model == b.model;
}

uint64_t hashPoints(const std::vector<glm::vec3>& points) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the floats' bit patterns, a word at a time
    for (const glm::vec3& p : points) {
        for (int a = 0; a < 3; ++a) {
            uint32_t bits;
            std::memcpy(&bits, &p[a], sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    }
    return h;
}

// Volume, centre of mass and diagonal inertia per kg of a closed surface (outward triangles).
void massProperties(const std::vector<glm::vec3>& tris, float& volume, glm::vec3& com, glm::vec3& inertiaPerKg) {
    glm::dvec3 ref(0.0);
    for (const glm::vec3& p : tris) ref += glm::dvec3(p);
    ref /= double(std::max<size_t>(1, tris.size()));
    double v = 0.0;
    glm::dvec3 c(0.0);
    glm::dmat3 cov(0.0);  // second moments about ref
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const glm::dvec3 a = glm::dvec3(tris[t]) - ref;
        const glm::dvec3 b = glm::dvec3(tris[t + 1]) - ref;
        const glm::dvec3 d = glm::dvec3(tris[t + 2]) - ref;
        const double tv = glm::dot(a, glm::cross(b, d)) / 6.0;
        v += tv;
        c += tv * (a + b + d) / 4.0;
        const glm::dvec3 s = a + b + d;  // the fourth vertex is ref itself (zero)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                cov[i][j] += tv / 20.0 * (a[i] * a[j] + b[i] * b[j] + d[i] * d[j] + s[i] * s[j]);
    }
    volume = float(v);
    if (!(v > 0.0)) {
        com = glm::vec3(ref);
        inertiaPerKg = glm::vec3(0.0f);
        return;
    }
    const glm::dvec3 cr = c / v;  // centre relative to ref
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) cov[i][j] = cov[i][j] / v - cr[i] * cr[j];
    com = glm::vec3(ref + cr);
    inertiaPerKg = glm::vec3(float(cov[1][1] + cov[2][2]), float(cov[0][0] + cov[2][2]), float(cov[0][0] + cov[1][1]));
}

void pushBoxSurface(std::vector<glm::vec3>& out, const glm::vec3& h) {
    const glm::vec3 c[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                            {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    static const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    for (const auto& q : quads) {
        out.insert(out.end(), {c[q[0]], c[q[1]], c[q[2]], c[q[0]], c[q[2]], c[q[3]]});
    }
}

std::shared_ptr<PartShape> boxShape(const glm::vec3& lo, const glm::vec3& hi) {
    auto part = std::make_shared<PartShape>();
    const glm::vec3 h = glm::max(glm::vec3(kMinBoxHalfExtent), (hi - lo) * 0.5f);
    auto box = std::make_unique<btBoxShape>(btVector3(h.x, h.y, h.z));
    box->setMargin(kBoxMargin);
    part->shape = std::move(box);
    part->centreOfMass = (lo + hi) * 0.5f;
    part->volume = 8.0f * h.x * h.y * h.z;
    const glm::vec3 e = 2.0f * h;
    part->inertiaPerKg = glm::vec3(e.y * e.y + e.z * e.z, e.x * e.x + e.z * e.z, e.x * e.x + e.y * e.y) / 12.0f;
    part->halfExtents = h;
    part->box = true;
    pushBoxSurface(part->surface, h);
    return part;
}

// The hull of the taken points, or nothing when it is degenerate (too few corners or a sheet).
std::shared_ptr<PartShape> hullShape(const std::vector<glm::vec3>& taken, const glm::vec3& lo, const glm::vec3& hi) {
    btConvexHullComputer hull;
    const btScalar shrink = hull.compute(&taken[0].x, int(sizeof(glm::vec3)), int(taken.size()), 0.0f, 0.0f);
    if (shrink < 0 || hull.vertices.size() < 4 || hull.faces.size() < 4) return nullptr;

    glm::vec3 centroid(0.0f);
    for (int i = 0; i < hull.vertices.size(); ++i)
        centroid += glm::vec3(hull.vertices[i].x(), hull.vertices[i].y(), hull.vertices[i].z());
    centroid /= float(hull.vertices.size());

    std::vector<glm::vec3> tris;
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        std::vector<glm::vec3> poly;
        const btConvexHullComputer::Edge* e = first;
        do {
            const btVector3& p = hull.vertices[e->getSourceVertex()];
            poly.emplace_back(p.x(), p.y(), p.z());
            e = e->getNextEdgeOfFace();
        } while (e != first && poly.size() < 4096);
        for (size_t i = 1; i + 1 < poly.size(); ++i) {
            glm::vec3 a = poly[0], b = poly[i], c = poly[i + 1];
            if (glm::dot(glm::cross(b - a, c - a), a - centroid) < 0.0f) std::swap(b, c);
            tris.insert(tris.end(), {a, b, c});
        }
    }
    float volume = 0.0f;
    glm::vec3 com(0.0f), inertia(0.0f);
    massProperties(tris, volume, com, inertia);
    const glm::vec3 ext = hi - lo;
    const float largestFace = std::max({ext.x * ext.y, ext.y * ext.z, ext.x * ext.z, 1e-12f});
    if (!(volume > 0.0f) || volume / largestFace < kMinHullThickness) return nullptr;

    auto part = std::make_shared<PartShape>();
    std::vector<btScalar> local;
    local.reserve(size_t(hull.vertices.size()) * 3);
    glm::vec3 lmin(1e30f), lmax(-1e30f);
    for (int i = 0; i < hull.vertices.size(); ++i) {
        const glm::vec3 p = glm::vec3(hull.vertices[i].x(), hull.vertices[i].y(), hull.vertices[i].z()) - com;
        local.insert(local.end(), {p.x, p.y, p.z});
        lmin = glm::min(lmin, p);
        lmax = glm::max(lmax, p);
    }
    auto shape = std::make_unique<btConvexHullShape>(local.data(), hull.vertices.size(), int(3 * sizeof(btScalar)));
    shape->setMargin(kHullMargin);
    shape->recalcLocalAabb();  // the cached bounds were made with the default margin
    part->shape = std::move(shape);
    part->centreOfMass = com;
    part->volume = volume;
    part->inertiaPerKg = inertia;
    part->halfExtents = glm::max(-lmin, lmax);
    for (glm::vec3& p : tris) p -= com;
    part->surface = std::move(tris);
    return part;
}

PartShapeRef buildShape(const std::vector<glm::vec3>& points, float scale) {
    const size_t n = points.size();
    const size_t step = n < 6000 ? 1 : n / 3000;
    std::vector<glm::vec3> taken;
    taken.reserve(n / step + 1);
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 p = points[i] * scale;
        // Every point bounds the fallback box, so every point is checked, not only the hull's sample.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return nullptr;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        if (i % step == 0) taken.push_back(p);
    }
    if (auto hull = hullShape(taken, lo, hi)) return hull;
    return boxShape(lo, hi);
}

}  // namespace

PartShape::PartShape() = default;
PartShape::~PartShape() = default;

PartShapeRef createPartShape(const std::string& model, const std::vector<glm::vec3>& points, float scale) {
    PartShapeKey key{model, hashPoints(points), points.size(), scale};
    auto& cache = shapeCache();
    for (const CacheEntry& e : cache)
        if (sameKey(e.key, key)) return e.shape;
    PartShapeRef shape = points.size() < 4 ? nullptr : buildShape(points, scale);
    if (cache.size() >= kShapeCacheEntries) cache.pop_front();
    cache.push_back(CacheEntry{std::move(key), shape});
    return shape;
}

size_t partShapeCacheSize() { return shapeCache().size(); }

void clearPartShapeCache() {
    shapeCache().clear();
    wreckModule().prepared = PreparedWreckShapes{};
}

std::string wreckModelKey(const Settings& settings, const HeliState& heli) { return settings.model + "/" + heli.objFile; }

int prepareWreckShapes(const HeliState& heli, const Settings& settings) {
    if (!heli.partsLoaded) return 0;
    PreparedWreckShapes& p = wreckModule().prepared;
    std::array<size_t, 5> counts{};
    static_assert(PartPointsCount == 5, "one count per part point list");
    for (size_t i = 0; i < counts.size(); ++i) counts[i] = heli.partVertexLists[i].size();
    if (p.valid && p.scale == settings.modelScale && p.pointCounts == counts && p.model == settings.model &&
        p.objFile == heli.objFile)
        return p.ready;
    // The lists are hashed by content on the way in, so a changed model always gets its own shapes; the
    // comparison above only decides when it is worth looking.
    const std::string model = wreckModelKey(settings, heli);
    int ready = 0;
    for (const std::vector<glm::vec3>& points : heli.partVertexLists)
        if (createPartShape(model, points, settings.modelScale)) ++ready;
    p.valid = true;
    p.model = settings.model;
    p.objFile = heli.objFile;
    p.scale = settings.modelScale;
    p.pointCounts = counts;
    p.ready = ready;
    return ready;
}

float submergedVolume(const PartShape& shape, const glm::vec3& com, const glm::quat& rotation, float waterLevel,
                      glm::vec3& centreOfBuoyancy) {
    // Clip the surface to the half space below the water. The missing cap lies in the water plane,
    // and so does the reference point, so its tetrahedra have no volume and need not be built.
    const glm::vec3 ref(com.x, waterLevel, com.z);
    const glm::mat3 R = glm::mat3_cast(rotation);
    double volume = 0.0;
    glm::dvec3 moment(0.0);
    auto addTet = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
        const glm::dvec3 da = glm::dvec3(a - ref), db = glm::dvec3(b - ref), dc = glm::dvec3(c - ref);
        const double v = glm::dot(da, glm::cross(db, dc)) / 6.0;
        volume += v;
        moment += v * (da + db + dc) / 4.0;
    };
    const std::vector<glm::vec3>& s = shape.surface;
    for (size_t t = 0; t + 2 < s.size(); t += 3) {
        const glm::vec3 p[3] = {com + R * s[t], com + R * s[t + 1], com + R * s[t + 2]};
        const bool below[3] = {p[0].y <= waterLevel, p[1].y <= waterLevel, p[2].y <= waterLevel};
        const int count = int(below[0]) + int(below[1]) + int(below[2]);
        if (count == 0) continue;
        if (count == 3) {
            addTet(p[0], p[1], p[2]);
            continue;
        }
        // Walk the triangle's edges in order, keeping the part below the plane.
        glm::vec3 poly[4];
        int m = 0;
        for (int i = 0; i < 3; ++i) {
            const glm::vec3& a = p[i];
            const glm::vec3& b = p[(i + 1) % 3];
            if (below[i]) poly[m++] = a;
            if (below[i] != below[(i + 1) % 3]) {
                const float u = (waterLevel - a.y) / (b.y - a.y);
                poly[m++] = a + (b - a) * u;
            }
        }
        for (int i = 1; i + 1 < m; ++i) addTet(poly[0], poly[i], poly[i + 1]);
    }
    if (!(volume > 1e-12)) {
        centreOfBuoyancy = com;
        return 0.0f;
    }
    centreOfBuoyancy = ref + glm::vec3(moment / volume);
    return float(volume);
}

bool applyBuoyancyImpulse(btRigidBody& body, const PartShape& shape, float waterLevel, float buoyancy, float mass,
                          float linearDrag, float angularDrag, const glm::vec3& gravity, float h) {
    const btTransform& T = body.getCenterOfMassTransform();
    const btQuaternion bq = T.getRotation();
    const glm::vec3 com(T.getOrigin().x(), T.getOrigin().y(), T.getOrigin().z());
    glm::vec3 cob;
    const float submerged = submergedVolume(shape, com, glm::quat(bq.w(), bq.x(), bq.y(), bq.z()), waterLevel, cob);
    if (!(submerged > 0.0f) || !(shape.volume > 0.0f)) return false;
    const float fraction = std::min(1.0f, submerged / shape.volume);

    // Archimedes with a fluid density that makes buoyancy 1 neutral for the whole part.
    const glm::vec3 lift = -gravity * (buoyancy * mass * fraction * h);
    const glm::vec3 arm = cob - com;
    body.applyImpulse(btVector3(lift.x, lift.y, lift.z), btVector3(arm.x, arm.y, arm.z));

    // Water drag, growing with speed, never reversing the motion within one sub-step.
    const btVector3 v = body.getLinearVelocity();
    const float linear = std::min(1.0f, linearDrag * fraction * (1.0f + float(v.length())) * h);
    body.setLinearVelocity(v * (1.0f - linear));
    const btVector3 w = body.getAngularVelocity();
    const float angular = std::min(1.0f, angularDrag * fraction * (1.0f + float(w.length())) * h);
    body.setAngularVelocity(w * (1.0f - angular));
    return true;
}

glm::vec3 partOrigin(const btRigidBody& body, const PartShape& shape) {
    const btTransform& T = body.getCenterOfMassTransform();
    const btVector3 c(shape.centreOfMass.x, shape.centreOfMass.y, shape.centreOfMass.z);
    const btVector3 o = T.getOrigin() - T.getBasis() * c;
    return glm::vec3(o.x(), o.y(), o.z());
}
