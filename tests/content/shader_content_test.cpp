// shaders/Compiled/: each pipeline's stages agree on what passes between them. A vertex shader that
// writes a location its fragment shader does not read draws correctly but makes the validation layers
// warn on every start that builds the pipeline; a location read but never written is an error.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/data_pack.h"
#include "content_test_util.h"
#include "render/spirv_inputs.h"

using namespace content_test;

namespace {

const std::string kFolder = "shaders/Compiled/";

// The shaders of one pipeline as the builders pair them; no fragment shader: depth only.
struct StagePair {
    const char* vertex;
    const char* fragment;
};

// Every pairing the renderer, the scene and the user interface build, their variants included (the
// plain files with simple lighting, "_pc" with detailed lighting, the water reflection's vertex
// shaders, the sky box with and without the sun's bloom).
const StagePair kPipelines[] = {
    {"ui", "ui"},                     // loading screen
    {"imgui", "imgui"},               // user interface
    {"model", "model"},               {"model_pc", "model_pc"},
    {"model_refl_rpi", "model"},      {"model_refl", "model_pc"},
    {"rotor", "rotor"},               {"rotor_pc", "rotor_pc"},
    {"rotor_refl_rpi", "rotor"},      {"rotor_refl", "rotor_pc"},
    {"skybox", "skybox"},             {"skybox", "skybox_pc"},
    {"shadow_depth", nullptr},        {"shadow_rotor", "shadow_rotor"},
    {"dust", "dust"},                 {"plume_mask", "plume_mask"},
    {"gimbal", "gimbal"},             {"blur", "blur"},
    {"blur", "shimmer"},              {"backdrop", "backdrop"},
    {"terrain_sky", "terrain_sky"},   {"terrain_ground", "terrain_ground"},
    {"terrain_grass", "terrain_grass"}, {"terrain_tree", "terrain_tree"},
    {"terrain_tree_card", "terrain_tree_card"}, {"terrain_tree_shadow", "terrain_tree_shadow"},
    {"terrain_water", "terrain_water"},
};

std::vector<unsigned char> shaderBytes(const std::string& file) {
    const std::vector<char> bytes = packBytes(kFolder + file);
    return {bytes.begin(), bytes.end()};
}

std::string describe(const std::set<uint32_t>& locations) {
    std::string text = "{";
    for (uint32_t l : locations) text += (text.size() > 1 ? ", " : "") + std::to_string(l);
    return text + "}";
}

}  // namespace

TEST(ShaderContent, EachPipelinesFragmentStageReadsExactlyWhatItsVertexStageWrites) {
    ASSERT_TRUE(usePack());
    for (const StagePair& p : kPipelines) {
        const std::string name = std::string(p.vertex) + " + " + (p.fragment ? p.fragment : "(depth only)");
        SCOPED_TRACE(name);
        const std::vector<unsigned char> vertex = shaderBytes(std::string(p.vertex) + ".vspv");
        ASSERT_FALSE(vertex.empty());
        const std::set<uint32_t> written = spirvOutputLocations(vertex);
        if (!p.fragment) {
            EXPECT_TRUE(written.empty()) << "a depth-only vertex shader writes " << describe(written);
            continue;
        }
        const std::vector<unsigned char> fragment = shaderBytes(std::string(p.fragment) + ".fspv");
        ASSERT_FALSE(fragment.empty());
        EXPECT_EQ(describe(written), describe(spirvInputLocations(fragment)))
            << "the vertex stage's outputs against the fragment stage's inputs";
    }
}

// A shader added to the build without a line above would escape the check.
TEST(ShaderContent, EveryCompiledShaderBelongsToAListedPipeline) {
    ASSERT_TRUE(usePack());
    std::set<std::string> listed;
    for (const StagePair& p : kPipelines) {
        listed.insert(std::string(p.vertex) + ".vspv");
        if (p.fragment) listed.insert(std::string(p.fragment) + ".fspv");
    }
    std::set<std::string> compiled;
    for (const std::string& name : packFileNames()) {
        const std::string path = normalisePackPath(name, false);
        const size_t at = path.find(kFolder);
        if (at != std::string::npos) compiled.insert(path.substr(at + kFolder.size()));
    }
    EXPECT_EQ(compiled, listed);
}
