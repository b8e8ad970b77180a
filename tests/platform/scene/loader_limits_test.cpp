// Content that asks for unbounded work (deep nesting, long template chains, huge counts and
// sizes, numbers out of range) fails as one content error naming the file and the JSON path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/engine_types.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "probe.h"

namespace sr::test {
namespace {

namespace fs = std::filesystem;

// `depth` objects, each the only child of the one before.
std::string NestedChildren(int depth) {
    // The innermost {} is an object too, so the text has depth + 1 levels: a depth of 1 gives
    // {"name":"N","children":[{}]}, which is two objects. The cases below count on this.
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"name":"N","children":[)";
    text += "{}";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

std::string Template(const std::string& object) {
    return R"({"type":"Template","object":)" + object + "}";
}

// Templates t0..t<count-1>, each instancing the next `fanOut` times; the last is a plain object.
std::map<std::string, std::string> TemplateChain(int count, int fanOut) {
    // A fan-out above 1 multiplies at each step. With 6 templates and a fan-out of 10, t0 appears
    // once, t1 ten times and t5 100000 times, with ten leaves under each t5. That passes 50000
    // objects from a handful of small files while only 7 levels deep, so no depth limit gets in
    // first.
    std::map<std::string, std::string> files;
    for (int i = 0; i < count; ++i) {
        std::string object = R"({"name":"T)" + std::to_string(i) + R"(","children":[)";
        for (int k = 0; k < fanOut; ++k) {
            if (k > 0) object += ",";
            object += i + 1 < count
                          ? R"({"template":"templates/t)" + std::to_string(i + 1) + R"(.json"})"
                          : std::string(R"({"name":"Leaf"})");
        }
        files["templates/t" + std::to_string(i) + ".json"] = Template(object + "]}");
    }
    return files;
}

// A PNG that is only a header declaring width x height; enough for a size check.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    // The length is given because the literal starts with zero bytes; without it the string would
    // end at the first one and come out empty. The chunk length 13 covers width and height, 4
    // bytes each, and the 5 bytes appended after them.
    png += std::string("\0\0\0\x0dIHDR", 8);
    // PNG stores integers with the high byte first, so 16000 (0x3E80) is written as 00 00 3E 80.
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xFF);
    png += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA
    png += std::string(4, '\0');              // checksum, not checked by a header read
    return png;
}

// One piece of content that goes over a single limit. The name also becomes part of the test's
// name and of its directory, so it must be unique and may hold only letters, digits and
// underscores.
struct LimitCase {
    const char* name;
    std::map<std::string, std::string> files;  // under the content root
    std::string scene;
    std::string expected;  // a part of the message after "scene.json: "
};

// Gives every case a content root of its own in the temporary directory, filled from the case's
// file map. The database keeps a global content root, so TearDown has to put the usual one back.
class LoaderLimitTest : public ::testing::TestWithParam<LimitCase> {
  protected:
    void SetUp() override {
        RegisterEngineTypes();
        RegisterProbeTypes();
        Prefs::OpenInMemory();
        // Process id and case name together keep parallel runs and neighbouring cases apart.
        // Whatever an earlier process with the same id left there is deleted first.
        root_ = fs::temp_directory_path() /
                ("stackrun-limits-" + std::to_string(::getpid()) + "-" + GetParam().name);
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const auto& [path, text] : GetParam().files) {
            // An output stream does not create directories, so without this the files under
            // templates/ or textures/ would silently not be written.
            fs::create_directories((root_ / path).parent_path());
            // Binary mode keeps the PNG bytes as they are on platforms that translate line ends.
            std::ofstream(root_ / path, std::ios::binary) << text;
        }
        AssetDatabase::Get().SetContentRoot(root_);
    }
    void TearDown() override {
        // The root moves back before the directory is deleted, so later tests in this process do
        // not look for content in a place that is gone.
        AssetDatabase::Get().SetContentRoot(FixturePath("content"));
        fs::remove_all(root_);
    }
    fs::path root_;
};

TEST_P(LoaderLimitTest, IsOneContentErrorWithFileAndPath) {
    const LimitCase& c = GetParam();
    const std::string scene = (root_ / "scene.json").string();
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the load reads it.
    std::ofstream(scene) << c.scene;
    World world;
    std::string error;
    EXPECT_FALSE(world.LoadSceneNow(scene, &error));
    // Searching backwards from position 0 can match only at the start, so this means "begins
    // with". The slash after the colon requires a JSON path right behind the file name.
    EXPECT_EQ(error.rfind(scene + ": /", 0), 0u) << error.substr(0, 300);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error.substr(0, 300);
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // The world was empty before, so any object here would be left over from a load that was given
    // up halfway.
    EXPECT_EQ(world.ObjectCount(), 0u);
}

// Builds the expected path of a deeply nested value: Deep("/0", 3) is "/0/0/0".
std::string Deep(const std::string& segment, int times) {
    std::string path;
    for (int i = 0; i < times; ++i) path += segment;
    return path;
}

// The depth cases sit just past their limits. For JSON, the root object, the objects array and the
// object use 3 levels, so 198 brackets reach level 201; the last one lies 197 steps below
// position, hence the minus 3. NestedChildren(64) makes 65 objects. The template case has 64
// levels in its file and one more from "A" around it. The chain of 40 templates stays below 64
// objects deep, so the template limit is the one it meets.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoaderLimitTest,
    ::testing::Values(
        LimitCase{"children_too_deep",
                  {},
                  R"({"objects":[)" + NestedChildren(ContentLimits::kMaxObjectDepth) + "]}",
                  ": /objects/0" + Deep("/children/0", ContentLimits::kMaxObjectDepth) +
                      ": objects nest deeper than 64 levels"},
        LimitCase{"json_too_deep",
                  {},
                  R"({"objects":[{"name":"X","position":)" + std::string(100000, '[') +
                      std::string(100000, ']') + "}]}",
                  ": /objects/0/position" + Deep("/0", ContentLimits::kMaxJsonDepth - 3) +
                      ": arrays and objects nest deeper than 200 levels"},
        LimitCase{"json_one_level_too_deep",
                  {},
                  R"({"objects":[{"name":"X","position":)" +
                      std::string(ContentLimits::kMaxJsonDepth - 2, '[') +
                      std::string(ContentLimits::kMaxJsonDepth - 2, ']') + "}]}",
                  ": /objects/0/position" + Deep("/0", ContentLimits::kMaxJsonDepth - 3) +
                      ": arrays and objects nest deeper than 200 levels"},
        // Instancing reaches 64 levels across files just as children do.
        LimitCase{
            "template_levels_count_as_objects",
            {{"templates/deep.json", Template(NestedChildren(ContentLimits::kMaxObjectDepth - 1))}},
            R"({"objects":[{"name":"A","children":[{"template":"templates/deep.json"}]}]})",
            "objects nest deeper than 64 levels"},
        LimitCase{"template_chain_too_long", TemplateChain(40, 1),
                  R"({"objects":[{"template":"templates/t0.json"}]})",
                  "templates nest deeper than 16 levels"},
        LimitCase{"too_many_objects", TemplateChain(6, 10),
                  R"({"objects":[{"template":"templates/t0.json"}]})",
                  "makes more than 50000 objects in one load"},
        LimitCase{"float_out_of_range",
                  {},
                  R"({"objects":[{"name":"X","scale":[1,1e39,1]}]})",
                  ": /objects/0/scale/1: number out of the float range"},
        LimitCase{"number_out_of_double_range",
                  {},
                  R"({"objects":[{"name":"X","position":[0,1e400,0]}]})",
                  ": /objects/0/position/1: invalid JSON: number overflow"},
        LimitCase{"field_out_of_float_range",
                  {},
                  R"({"objects":[{"name":"X","components":[{"type":"Camera","farClip":-1e300}]}]})",
                  ": /objects/0/components/0/farClip: number out of the float range"},
        LimitCase{
            "mesh_segments",
            {{"meshes/round.json", R"({"type":"Mesh","primitive":"sphere","segments":100000000})"}},
            R"({"objects":[{"name":"X","components":[{"type":"MeshRenderer","mesh":"meshes/round.json"}]}]})",
            "meshes/round.json: /segments: segments must be in 3..256"},
        LimitCase{
            "particle_burst",
            {},
            R"({"objects":[{"name":"X","components":[{"type":"ParticleSystem","burstCount":2000000000}]}]})",
            "/objects/0/components/0/burstCount: burstCount must be in 0..10000"},
        LimitCase{
            "texture_size",
            {{"textures/huge.png", PngHeader(16000, 16000)},
             {"materials/huge.json", R"({"type":"Material","_MainTex":"textures/huge.png"})"}},
            R"({"objects":[{"name":"X","components":[{"type":"MeshRenderer","materials":["materials/huge.json"]}]}]})",
            "textures/huge.png: /: texture 16000x16000 is larger than 4096x4096"},
        LimitCase{
            "texture_not_an_image",
            {{"textures/text.png", "not a picture"},
             {"materials/text.json", R"({"type":"Material","_MainTex":"textures/text.png"})"}},
            R"({"objects":[{"name":"X","components":[{"type":"MeshRenderer","materials":["materials/text.json"]}]}]})",
            "textures/text.png: /: texture cannot read"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the cases above: one scene that reaches the template, object and JSON depth
// limits at once without passing any. A limit that is off by one on the strict side fails here and
// not there.
TEST(LoaderLimitsTest, ContentAtTheLimitsLoads) {
    RegisterEngineTypes();
    Prefs::OpenInMemory();
    const fs::path root =
        fs::temp_directory_path() / ("stackrun-at-limits-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "templates");
    // A chain as long as the limit uses every permitted template level; its last template holds a
    // plain leaf, which needs no further level.
    for (const auto& [path, text] : TemplateChain(ContentLimits::kMaxTemplateDepth, 1))
        std::ofstream(root / path) << text;
    AssetDatabase::Get().SetContentRoot(root);
    // The description nests arrays as deep as a file may, inside the file's own object.
    std::ofstream(root / "scene.json")
        << R"({"description":)" + std::string(ContentLimits::kMaxJsonDepth - 1, '[') +
               std::string(ContentLimits::kMaxJsonDepth - 1, ']') +
               R"(,"objects":[{"template":"templates/t0.json"},)" +
               NestedChildren(ContentLimits::kMaxObjectDepth - 1) + "]}";

    World world;
    std::string error;
    EXPECT_TRUE(world.LoadSceneNow((root / "scene.json").string(), &error)) << error;
    // One object per template and the leaf at the end of the chain, then the nested children,
    // where a depth of limit - 1 makes as many objects as the limit. With limits of 16 and 64 that
    // is 16 + 1 + 64 = 81.
    EXPECT_EQ(world.ObjectCount(), static_cast<std::size_t>(ContentLimits::kMaxTemplateDepth + 1 +
                                                            ContentLimits::kMaxObjectDepth));
    // Done by hand because this test has no fixture class, and before the removal so that the
    // global root does not name a deleted directory.
    AssetDatabase::Get().SetContentRoot(FixturePath("content"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace sr::test
