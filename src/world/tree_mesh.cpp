/*
 * Grows tree meshes into a TreeMeshBuilder's vertex and index lists: bark as tapered tubes from
 * appendTubeSegment and foliage as textured quads from appendCard. Each generator seeds a WorldRng
 * with the tree seed and takes its draws in a fixed order, so adding, removing or reordering a
 * single draw changes every part grown after it. Indices are written relative to
 * builder.baseVertex through nextIndex, which lets a mesh be appended behind others in the same
 * lists. The conifer climbs a straight trunk in whorls of branch cards. The broadleaf bends its
 * trunk, sets ellipsoid lobes around a crown centre, and fills them with crossed card pairs.
 */
#include "world/tree_mesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "app/math_constants.h"

namespace {


// Vertex position in the builder's list, as an index of the current mesh.
inline uint32_t nextIndex(const TreeMeshBuilder& b) { return uint32_t(b.vertices.size()) - b.baseVertex; }

// Foliage cards pass leaf 1 and bark tubes pass 0, which is how the collision code later separates
// foliage from bark; the spare field is zeroed so every member of the vertex is written.
TreeVertex makeVertex(const glm::vec3& position, const glm::vec3& normal, glm::vec2 uv, float leaf,
                      float ambient, float sway) {
    TreeVertex v;
    v.position = position;
    v.normal = normal;
    v.uv = uv;
    v.leaf = leaf;
    v.ambient = ambient;
    v.sway = sway;
    v.zero = 0.0f;
    return v;
}

// A foliage card over the corners c[0..3] in order, two triangles sharing the first corner.
void appendCard(TreeMeshBuilder& b, const glm::vec3 (&c)[4], const glm::vec3 (&n)[4],
                const glm::vec2 (&uv)[4], float ambient, float sway) {
    // Index of the first of the four new vertices, taken before any push so it names corner 0.
    const uint32_t v = nextIndex(b);
    for (int k = 0; k < 4; ++k) b.vertices.push_back(makeVertex(c[k], n[k], uv[k], 1.0f, ambient, sway));
    // Triangles (0,1,2) and (0,2,3): both wind in the corner order, so callers choose the facing
    // through the order of c.
    b.indices.insert(b.indices.end(), {v, v + 1, v + 2, v, v + 2, v + 3});
}

// Conifer card normal: away from the trunk and upwards, so the foliage is lit like a soft cone.
glm::vec3 coniferNormal(const glm::vec3& corner, float az) {
    // Horizontal distance of the corner from the trunk axis; corner (3, y, 4) gives q 5 and the
    // normal (0.6, 0.6, 0.8) before normalising.
    const float q = std::sqrt(corner.x * corner.x + corner.z * corner.z);
    if (q > 0.001f) return glm::normalize(glm::vec3(corner.x / q, 0.6f, corner.z / q));
    // A corner within 0.001 of the axis has no outward direction, so the branch azimuth stands in
    // for it.
    return glm::normalize(glm::vec3(std::cos(az), 0.6f, std::sin(az)));
}

// Card from `start` to `end` along its length with half-width `halfW` along `w`, conifer atlas half.
void appendConiferCard(TreeMeshBuilder& b, const glm::vec3& start, const glm::vec3& end, const glm::vec3& w,
                       float halfW, float az, float ambient, float sway) {
    // Corners run start-, end-, end+, start+, so the card's length lies along start to end and its
    // width along w.
    const glm::vec3 c[4] = {start - halfW * w, end - halfW * w, end + halfW * w, start + halfW * w};
    const glm::vec3 n[4] = {coniferNormal(c[0], az), coniferNormal(c[1], az), coniferNormal(c[2], az),
                            coniferNormal(c[3], az)};
    // u spans 0.5..1, the right half of the foliage atlas; v is 1 at the branch base and 0 at its
    // tip.
    const glm::vec2 uv[4] = {{0.5f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}};
    appendCard(b, c, n, uv, ambient, sway);
}

// Reach of the conifer's branches at relative height f (0 first whorl, 1 top).
inline float coniferReach(float f) { return 2.0f + 17.0f * std::pow(std::max(0.0f, 1.0f - f), 0.85f); }

// An axis-aligned ellipsoid of the broadleaf crown: centre and one radius per axis.
struct Lobe {
    glm::vec3 centre;
    glm::vec3 radii;
};

}  // namespace

// Unsigned arithmetic wraps modulo 2^32; seed 1 with kind 2 gives 31 + 5 + 1954 = 1990.
uint32_t treeKindSeed(uint32_t seed, int kind) { return seed * 31u + 5u + 977u * uint32_t(kind); }

glm::vec3 randomUnitVector(WorldRng& rng) {
    const float u1 = rng.uniform();
    const float u2 = rng.uniform();
    // A y uniform in [-1, 1] combined with a uniform azimuth spreads points evenly over the
    // sphere, by Archimedes' hat-box theorem.
    const float y = 2.0f * u1 - 1.0f;
    const float a = kTwoPi * u2;
    // Radius of the latitude circle at height y, so that the result has unit length.
    const float r = std::sqrt(1.0f - y * y);
    return glm::vec3(r * std::cos(a), y, r * std::sin(a));
}

void appendTubeSegment(TreeMeshBuilder& builder, const glm::vec3& p0, const glm::vec3& p1, float r0,
                       float r1, int sides, float ambient0, float ambient1, float sway0, float sway1) {
    const glm::vec3 axis = p1 - p0;
    const float L = glm::length(axis);
    const glm::vec3 d = axis / L;
    // s is perpendicular to the axis; crossing with +y degenerates when the axis is nearly
    // vertical, so for |d.y| of 0.9 or more +x is used instead.
    const glm::vec3 s = std::fabs(d.y) < 0.9f ? glm::normalize(glm::cross(d, glm::vec3(0.0f, 1.0f, 0.0f)))
                                              : glm::normalize(glm::cross(d, glm::vec3(1.0f, 0.0f, 0.0f)));
    // d and s are perpendicular unit vectors, so t is also unit length and s, t span each ring.
    const glm::vec3 t = glm::cross(d, s);

    const uint32_t first = nextIndex(builder);
    const glm::vec3 centres[2] = {p0, p1};
    const float radii[2] = {r0, r1};
    const float ambients[2] = {ambient0, ambient1};
    const float sways[2] = {sway0, sway1};
    // v grows by 1 for every 12 units of length, so bark texels keep their size on long tubes; the
    // conifer trunk (length 83.45) ends at v 6.95.
    const float vs[2] = {0.0f, L / 12.0f};
    for (int k = 0; k < 2; ++k) {
        // Each ring has sides + 1 vertices: the last repeats the first position with u 2 instead
        // of 0, so the texture wraps around twice and the seam does not interpolate back across
        // it.
        for (int j = 0; j <= sides; ++j) {
            const float a = kTwoPi * float(j) / float(sides);
            const glm::vec3 n = std::cos(a) * s + std::sin(a) * t;
            builder.vertices.push_back(makeVertex(centres[k] + radii[k] * n, n,
                                                  glm::vec2(2.0f * float(j) / float(sides), vs[k]), 0.0f,
                                                  ambients[k], sways[k]));
        }
    }
    // Stride from a vertex in the p0 ring to the matching vertex in the p1 ring.
    const uint32_t m = uint32_t(sides) + 1u;
    for (uint32_t j = 0; j < uint32_t(sides); ++j) {
        const uint32_t b = first + j;
        // Each side quad j..j+1 between the two rings becomes two triangles.
        builder.indices.insert(builder.indices.end(), {b, b + m, b + 1, b + 1, b + m, b + m + 1});
    }
}

void generateConiferTree(TreeMeshBuilder& builder, uint32_t seed, int detail, bool lighter) {
    WorldRng rng(seed, 0);
    const bool full = detail == 0;
    // The trunk starts 1 unit below the ground and tapers from 1.25 to 0.1; sway 0 at the foot
    // keeps the base still while the top moves.
    appendTubeSegment(builder, glm::vec3(0.0f, -1.0f, 0.0f), glm::vec3(0.0f, 82.45f, 0.0f), 1.25f, 0.1f,
                      full ? 7 : 4, 0.3f, 0.8f, 0.0f, 0.3f);

    int n;
    float spacing, k;
    // In lighter terrain, full detail uses fewer cards per whorl and wider whorl spacing, and k
    // widens the cards to cover the gaps; reduced detail always spaces whorls 5 apart with wider
    // cards.
    if (full) {
        n = lighter ? 8 : 9;
        spacing = lighter ? 3.0f : 2.4f;
        k = lighter ? 1.3f : 1.0f;
    } else {
        n = lighter ? 6 : 5;
        spacing = 5.0f;
        k = lighter ? 1.9f : 1.5f;
    }

    float phase = kTwoPi * rng.uniform();
    float h = 6.0f;
    // f maps the whorl height 6..80.75 onto 0..1, so the branch reach shrinks from 19 at the first
    // whorl to 2 at the top.
    while (h < 80.75f) {
        const float f = (h - 6.0f) / 74.75f;
        const float E = coniferReach(f);
        for (int i = 0; i < n; ++i) {
            // Branches are spread evenly around the whorl, offset by the whorl phase and jittered
            // by up to 0.3 rad.
            const float az = kTwoPi * float(i) / float(n) + phase + 0.6f * rng.uniform() - 0.3f;
            // Droop below horizontal is 0.15..0.45 rad, halved at the top.
            const float e = (0.15f + 0.3f * rng.uniform()) * (1.0f - 0.5f * f);
            // d points outwards and down along the branch; s is the horizontal tangent, and u = d
            // x s lies across the branch.
            const glm::vec3 d(std::cos(az) * std::cos(e), -std::sin(e), std::sin(az) * std::cos(e));
            const glm::vec3 s(std::sin(az), 0.0f, -std::cos(az));
            const glm::vec3 u = glm::cross(d, s);
            // Branch length is 0.8..1.1 times the reach at this height.
            const float len = (0.8f + 0.3f * rng.uniform()) * E;
            // Ambient A brightens upwards from 0.3..0.5 to 0.8..1.0; sway B grows from 0.3 at the
            // bottom to 1.0 at the top.
            const float A = 0.3f + 0.5f * f + 0.2f * rng.uniform();
            const float B = 0.3f + 0.7f * f;
            const float g = 0.6f * rng.uniform() - 0.3f;
            // The card plane is rolled about the branch by g, up to 0.3 rad either way.
            const glm::vec3 w = glm::normalize(std::cos(g) * s + std::sin(g) * u);
            // Width grows with length: with len 10 and k 1, W is 5.9 and the half-width is 2.95.
            const float W = k * (1.4f + 0.45f * len);

            const glm::vec3 base(0.0f, h, 0.0f);
            appendConiferCard(builder, base, base + len * d, w, 0.5f * W, az, A, B);
            // Full detail crosses each branch card with a second card over the middle 90% of its
            // length, rolled 1.1 rad, 80% as wide and slightly darker.
            if (full) {
                const glm::vec3 w2 = glm::normalize(std::cos(1.1f) * s + std::sin(1.1f) * u);
                const glm::vec3 mid = base + 0.5f * len * d;
                appendConiferCard(builder, mid - 0.45f * len * d, mid + 0.45f * len * d, w2, 0.5f * 0.8f * W, az,
                                  0.9f * A, B);
            }
        }
        // Each whorl's azimuths are turned by 2.39996 rad relative to the whorl below.
        phase += 2.39996f;
        // The step to the next whorl is 0.85..1.15 times the spacing.
        h += (0.85f + 0.3f * rng.uniform()) * spacing;
    }
    // Reduced detail ends here without tufts.
    if (!full) return;

    const int tufts = lighter ? 40 : 90;
    const glm::vec2 uv[4] = {{0.5f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}};
    for (int i = 0; i < tufts; ++i) {
        // Tufts fill heights 8..78.75 inside the cone, at 0.55..0.95 of the reach at their height.
        const float y = 8.0f + 70.75f * rng.uniform();
        const float f = (y - 6.0f) / 74.75f;
        const float E = coniferReach(f);
        const float az = kTwoPi * rng.uniform();
        const float r = (0.55f + 0.4f * rng.uniform()) * E;
        const glm::vec3 c(r * std::cos(az), y, r * std::sin(az));
        const glm::vec3 s(std::sin(az), 0.0f, -std::cos(az));
        // dn is a unit vector sloping outwards and down (0.8 horizontal, 0.6 down); each tuft is v
        // long along dn and 0.7 v wide along s.
        const glm::vec3 dn(0.8f * std::cos(az), -0.6f, 0.8f * std::sin(az));
        const float v = 4.0f + 3.0f * rng.uniform();
        const glm::vec3 corners[4] = {c - 0.5f * v * dn - 0.35f * v * s, c + 0.5f * v * dn - 0.35f * v * s,
                                      c + 0.5f * v * dn + 0.35f * v * s, c - 0.5f * v * dn + 0.35f * v * s};
        glm::vec3 normals[4];
        for (int q = 0; q < 4; ++q) {
            // The 0.001 offset keeps the vector passed to normalize from being zero when a corner
            // lies on the axis.
            const glm::vec2 hd = glm::normalize(glm::vec2(corners[q].x + 0.001f, corners[q].z));
            normals[q] = glm::normalize(glm::vec3(hd.x, 0.6f, hd.y));
        }
        // Tuft ambient rises from 0.5 to 0.9 with height.
        appendCard(builder, corners, normals, uv, 0.5f + 0.4f * f, 0.5f);
    }
}

void generateBroadleafTree(TreeMeshBuilder& builder, uint32_t seed, int detail, bool lighter) {
    WorldRng rng(seed, 0);
    const bool full = detail == 0;

    // Trunk along P(t) = (ox t^2, H t, oz t^2) in three tubes, the first from below the ground.
    const float H = 70.0f * (0.24f + 0.08f * rng.uniform());
    // oz is drawn before ox; swapping the two would change the lean of every seeded tree.
    const float oz = 4.0f * rng.uniform() - 2.0f;
    const float ox = 4.0f * rng.uniform() - 2.0f;
    // The trunk bends quadratically, leaving the ground vertical and ending at (ox, H, oz) for t
    // 1.
    auto trunkPoint = [&](float t) { return glm::vec3(ox * t * t, H * t, oz * t * t); };
    auto trunkRadius = [](float t) { return (1.0f - t) * 2.1f + 1.25f * t; };
    for (int k = 0; k < 3; ++k) {
        const float t0 = float(k) / 3.0f;
        const float t1 = float(k + 1) / 3.0f;
        // The three tubes follow the parabola in thirds and meet at matching centres and radii;
        // the first starts below the ground.
        const glm::vec3 p0 = k == 0 ? glm::vec3(0.0f, -1.0f, 0.0f) : trunkPoint(t0);
        appendTubeSegment(builder, p0, trunkPoint(t1), trunkRadius(t0), trunkRadius(t1), full ? 9 : 5, 0.3f,
                          0.5f, 0.0f, 0.05f);
    }

    // Crown: one central ellipsoid lobe and 4 to 6 around it.
    const glm::vec3 C(ox, 70.0f * (0.56f + 0.06f * rng.uniform()), oz);
    const float rz = 22.0f + 6.0f * rng.uniform();
    const float ry = 70.0f * (0.36f + 0.06f * rng.uniform());
    const float rx = 22.0f + 6.0f * rng.uniform();
    const glm::vec3 crownRadii(rx, ry, rz);
    std::vector<Lobe> lobes;
    // The central lobe is 0.8 of the crown radii; extra lobes sit around it.
    lobes.push_back({C, 0.8f * crownRadii});
    const int extra = 4 + int(std::floor(3.0f * rng.uniform()));
    for (int l = 0; l < extra; ++l) {
        // Lobe azimuths are spaced evenly, each jittered forward by up to half a step.
        const float a = (float(l) + 0.5f * rng.uniform()) * kTwoPi / float(extra);
        // Elevation is -0.35..0.75 rad; q sizes the lobe at 0.38..0.58 of the crown, and m places
        // its centre at 0.45..0.62 of the crown radii.
        const float e = 1.1f * rng.uniform() - 0.35f;
        const float q = 0.38f + 0.2f * rng.uniform();
        const float m = 0.45f + 0.17f * rng.uniform();
        const glm::vec3 centre =
            C + m * glm::vec3(rx * std::cos(a) * std::cos(e), ry * std::sin(e), rz * std::sin(a) * std::cos(e));
        lobes.push_back({centre, q * crownRadii});
    }

    // A branch into every lobe but the central one, each with two twigs at full detail.
    for (size_t l = 1; l < lobes.size(); ++l) {
        // Branches start at the trunk top's x and z, up to 4 units below H.
        const glm::vec3 b(ox, H - 4.0f * rng.uniform(), oz);
        const float G = 0.75f + 0.2f * rng.uniform();
        // A branch reaches 75..95% of the way to its lobe's centre.
        const glm::vec3 end = b + G * (lobes[l].centre - b);
        appendTubeSegment(builder, b, end, 0.95f, 0.28f, full ? 6 : 4, 0.35f, 0.55f, 0.05f, 0.4f);
        if (!full) continue;
        const glm::vec3 branchDir = glm::normalize(end - b);
        for (int twig = 0; twig < 2; ++twig) {
            const float along = 0.45f + 0.35f * rng.uniform();
            const glm::vec3 start = b + along * (end - b);
            const glm::vec3 r = randomUnitVector(rng);
            // Twigs point along the branch, bent by a random vector and lifted by 0.3 upwards.
            const glm::vec3 dir = glm::normalize(0.9f * r + branchDir + glm::vec3(0.0f, 0.3f, 0.0f));
            const float length = 6.0f + 5.0f * rng.uniform();
            appendTubeSegment(builder, start, start + length * dir, 0.32f, 0.1f, 4, 0.4f, 0.55f, 0.2f, 0.6f);
        }
    }

    // Foliage cards in crossed pairs, spread over the lobes in turn.
    int count;
    float k;
    if (full) {
        count = lighter ? 130 : 340;
        k = lighter ? 1.5f : 1.0f;
    } else {
        count = lighter ? 45 : 80;
        k = lighter ? 2.3f : 1.8f;
    }
    for (int i = 0; i < count; ++i) {
        // Cards are assigned to lobes in turn: with 6 lobes, card 7 goes back to the central lobe.
        const Lobe& K = lobes[size_t(i) % lobes.size()];
        glm::vec3 r = randomUnitVector(rng);
        if (r.y < -0.6f && rng.uniform() < 0.7f) r.y = -r.y;  // most downward points move to the top
        // The exponent 0.45 pushes F towards 1, so most cards sit near the lobe's shell.
        const float F = 0.55f + 0.45f * std::pow(rng.uniform(), 0.45f);
        const float y = K.centre.y + r.y * K.radii.y * F;
        // Cards below 0.9 H are dropped after their draws have been taken, so fewer than count
        // cards may be made while the draw sequence stays fixed.
        if (y < 0.9f * H) continue;

        const glm::vec3 p = K.centre + F * (r * K.radii);
        // Cards shrink towards the shell: with F 1, S is 0.85 times 6..9.5 times k.
        const float S = (6.0f + 3.5f * rng.uniform()) * k * (1.2f - 0.35f * F);

        // rel is the position in a crown scaled up by 5%, so a length of 1 marks its edge.
        const glm::vec3 rel = (p - C) / (1.05f * crownRadii);
        const float d = glm::length(rel);
        // Ambient darkens towards the crown's core: at d 0.5, a is 0.4; beyond the scaled crown it
        // is 1.
        float a = d > 1.0f ? 1.0f : 0.2f + 0.8f * d * d;
        // v runs 0 at the bottom to 1 at the top of the scaled crown; rel.y 0 gives v 0.5 and
        // multiplies a by 0.775, below the crown the factor is 0.55, and above it a is left
        // unchanged.
        const float v = 0.5f * rel.y + 0.5f;
        if (v < 0.0f) {
            a *= 0.55f;
        } else if (v <= 1.0f) {
            a *= 0.55f + 0.45f * v;
        }

        const float th = kTwoPi * rng.uniform();
        const float ph = 1.4f * rng.uniform() - 0.7f;
        const bool mirrored = rng.uniform() < 0.5f;
        // u spans 0..0.5, the left half of the atlas; mirrored swaps its ends to flip the image.
        const float u0 = mirrored ? 0.5f : 0.0f;
        const float u1 = mirrored ? 0.0f : 0.5f;
        const glm::vec2 uv[4] = {{u0, 1.0f}, {u1, 1.0f}, {u1, 0.0f}, {u0, 0.0f}};

        const float half = 0.5f * S;
        // The second card's width axis w2 is w1 turned 90 degrees horizontally, and its height
        // axis tilts by -ph, so each pair crosses.
        const glm::vec3 w1(std::cos(th), 0.0f, std::sin(th));
        const glm::vec3 h1 = glm::normalize(glm::vec3(-std::sin(th) * std::sin(ph), std::cos(ph), std::cos(th) * std::sin(ph)));
        const glm::vec3 w2(-std::sin(th), 0.0f, std::cos(th));
        const glm::vec3 h2 = glm::normalize(glm::vec3(std::cos(th) * std::sin(-ph), std::cos(ph), std::sin(th) * std::sin(-ph)));
        const glm::vec3 axes[2][2] = {{w1, h1}, {w2, h2}};
        for (const auto& axis : axes) {
            const glm::vec3& w = axis[0];
            const glm::vec3& hv = axis[1];
            const glm::vec3 c[4] = {p - half * w - half * hv, p + half * w - half * hv, p + half * w + half * hv,
                                    p - half * w + half * hv};
            glm::vec3 n[4];
            for (int q = 0; q < 4; ++q) {
                // Each normal blends the corner's direction from the lobe centre and from the
                // crown centre, both divided by the radii, and adds an upward bias, so the cards
                // are shaded like rounded clumps.
                const glm::vec3 nl = glm::normalize((c[q] - K.centre) / K.radii);
                const glm::vec3 nc = glm::normalize((c[q] - C) / crownRadii);
                n[q] = glm::normalize(0.6f * nl + 0.4f * nc + glm::vec3(0.0f, 0.2f, 0.0f));
            }
            // Sway is F, so cards near a lobe's shell move more than inner ones.
            appendCard(builder, c, n, uv, a, F);
        }
    }
}
