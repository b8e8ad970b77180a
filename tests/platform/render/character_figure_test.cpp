// A character mesh's "figure": read from content, with mistakes named by their JSON path.
#include <gtest/gtest.h>

#include "platform/render.h"

namespace sr {
namespace {

// Parses text directly; the file name only labels errors. The "figure" scope puts the value where
// it sits in a mesh file, so mistakes are reported under "/figure/". Bad content leaves as a
// ContentError.
CharacterFigure Read(const char* text) {
    ReadContext ctx("meshes/characters/x.json", nullptr);
    PathScope field(ctx, "figure");
    CharacterFigure figure;
    ReadValue(Json::parse(text), figure, ctx);
    return figure;
}

TEST(CharacterFigure, ReadsHeadwearColoursAndBuild) {
    CharacterFigure f = Read(R"({"headwear": "tophat", "hatColor": "#ff0000", "girth": 1.5,
                                 "beard": true, "legs": [0, 0, 1]})");
    EXPECT_EQ(f.headwear, CharacterFigure::Headwear::TopHat);
    ASSERT_TRUE(f.hatColor);
    // The hex pair ff becomes 1, and a colour given without alpha is opaque, both here and for the
    // legs.
    EXPECT_EQ(*f.hatColor, Color(1, 0, 0, 1));
    EXPECT_FALSE(f.top);  // the clothes material dresses the shirt
    EXPECT_FLOAT_EQ(f.girth, 1.5f);
    // Not in the text, so it keeps its default scale.
    EXPECT_FLOAT_EQ(f.head, 1.0f);
    EXPECT_TRUE(f.beard);
    EXPECT_EQ(f.legs, Color(0, 0, 1, 1));
}

TEST(CharacterFigure, MistakesNameTheirPath) {
    struct Case {
        const char* json;
        const char* error;
    };
    // The scales 3 and 0 lie on either side of the accepted 0.5 to 2. The last case checks only
    // the path.
    const Case cases[] = {
        {R"({"headwear": "wig"})", "/figure/headwear: unknown headwear 'wig'"},
        {R"({"girth": 3})", "/figure/girth: expected a scale from 0.5 to 2"},
        {R"({"head": 0})", "/figure/head: expected a scale from 0.5 to 2"},
        {R"({"cape": true})", "/figure/cape: unknown key 'cape'"},
        {R"({"top": "blue"})", "/figure/top:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            (void)Read(c.json);
            // Reached only when the bad text was accepted without an exception.
            ADD_FAILURE() << "read";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("x.json: ") + c.error),
                      std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace sr
