// Materials: blend factors by blend type, the batching key, the warnings of the blend
// types drawn as source-over; the named value tables and the per-frame pool.
#include "render/gpu/JCMaterial.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/util/Log.h"
#include "render/gpu/JCMaterialManager.h"
#include "render/gpu/JCNamedData.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCMaterial;
using omsa::JCNamedData;

// Held in the order of the arguments of glBlendFuncSeparate, which the brace lists below rely on:
// swapping two members would still compile but change every expectation.
struct Factors {
    GLenum srcColor, dstColor, srcAlpha, dstAlpha;
};

// Factors are compared as text so that a failure prints all four numbers at once. For example
// {ONE, ZERO, ONE, ONE} becomes "1,0,1,1".
std::string text(const Factors& f) {
    return std::to_string(f.srcColor) + "," + std::to_string(f.dstColor) + "," + std::to_string(f.srcAlpha) + "," +
           std::to_string(f.dstAlpha);
}
// Reads the four public factor fields in the order of Factors, so that a material and an expected
// row give the same text when they agree.
std::string text(const JCMaterial& m) { return text({m.m_nSrcColor, m.m_nDstColor, m.m_nSrcAlpha, m.m_nDstAlpha}); }

// One blend type with the factors expected on a new material after setBlendType (screen) and after
// setTargetBlendType (target).
struct BlendCase {
    int type;
    Factors screen;
    Factors target;
};

class BlendTypes : public testing::TestWithParam<BlendCase> {};

TEST_P(BlendTypes, SetTheFactorsOfTheScreenAndOfARenderTarget) {
    const BlendCase& c = GetParam();
    JCMaterial screen;
    screen.setBlendType(c.type);
    EXPECT_EQ(text(screen), text(c.screen));
    EXPECT_EQ(screen.getBlendType(), c.type);
    // A second new material, so that no factor left behind by setBlendType above can pass for one
    // set by setTargetBlendType.
    JCMaterial target;
    target.setTargetBlendType(c.type);
    EXPECT_EQ(text(target), text(c.target));
}

// Short names that keep the rows of the table readable.
constexpr GLenum ONE = GL_ONE, ZERO = GL_ZERO, OMSA = GL_ONE_MINUS_SRC_ALPHA;
// The two forms differ for types 9, 10, 11, 18 and -2 only. Type 9 keeps the destination alpha
// (ONE in place of ZERO) in a render target, and the other four swap the alpha pair from ONE, OMSA
// to OMSA, ONE. The colour factors are the same in both forms in every row.
INSTANTIATE_TEST_SUITE_P(
    Table, BlendTypes,
    testing::Values(BlendCase{0, {ONE, OMSA, ONE, OMSA}, {ONE, OMSA, ONE, OMSA}},
                    BlendCase{2, {GL_DST_ALPHA, ZERO, GL_DST_ALPHA, ZERO}, {GL_DST_ALPHA, ZERO, GL_DST_ALPHA, ZERO}},
                    BlendCase{7, {ZERO, ZERO, ZERO, ZERO}, {ZERO, ZERO, ZERO, ZERO}},
                    BlendCase{9, {ONE, ZERO, ONE, ZERO}, {ONE, ZERO, ONE, ONE}},
                    BlendCase{10, {ONE, OMSA, ONE, OMSA}, {ONE, OMSA, OMSA, ONE}},
                    BlendCase{11, {ONE, OMSA, ONE, OMSA}, {ONE, OMSA, OMSA, ONE}},
                    BlendCase{13, {GL_DST_COLOR, OMSA, GL_DST_COLOR, OMSA}, {GL_DST_COLOR, OMSA, GL_DST_COLOR, OMSA}},
                    BlendCase{15, {ONE, GL_ONE_MINUS_SRC_COLOR, ONE, GL_ONE_MINUS_SRC_COLOR},
                              {ONE, GL_ONE_MINUS_SRC_COLOR, ONE, GL_ONE_MINUS_SRC_COLOR}},
                    BlendCase{17, {ZERO, GL_SRC_ALPHA, ZERO, GL_SRC_ALPHA}, {ZERO, GL_SRC_ALPHA, ZERO, GL_SRC_ALPHA}},
                    BlendCase{18, {ONE, OMSA, ONE, OMSA}, {ONE, OMSA, OMSA, ONE}},
                    BlendCase{-2, {ONE, OMSA, ONE, OMSA}, {ONE, OMSA, OMSA, ONE}}),
    [](const testing::TestParamInfo<BlendCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a test name, so the minus sign
        // has to be spelled out. Every negative type gets the same name here, and names must be
        // unique: a second negative row would need its own.
        return info.param.type < 0 ? std::string("minus2") : "type" + std::to_string(info.param.type);
    });

// The starting factors match no row of the table above: the destination alpha is ONE. The blend
// type of -1 differs from type 0, so a first setBlendType(0) still counts as a change and moves
// the destination alpha to OMSA.
TEST(JCMaterial, ANewMaterialDrawsSourceOverWithFullAlphaAndNothingSet) {
    JCMaterial m;
    EXPECT_EQ(text(m), text({ONE, OMSA, ONE, ONE}));
    EXPECT_EQ(m.getAlpha(), 1.f);
    EXPECT_EQ(m.getBlendType(), -1);
    EXPECT_EQ(m.getTexture(0), nullptr);
    EXPECT_EQ(m.getShaderProgram(), nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.getFilterData()[i], 0.f);
}

TEST(JCMaterial, TheSameBlendTypeAgainKeepsTheRenderTargetFactorsAndTheKey) {
    JCMaterial m;
    m.setTargetBlendType(9);
    const unsigned key = m.getKey();
    m.setBlendType(9);
    // On a new material setBlendType(9) gives a destination alpha of ZERO. ONE is still here
    // because the type was 9 already and the call left the factors alone.
    EXPECT_EQ(text(m), text({ONE, ZERO, ONE, ONE}));
    EXPECT_EQ(m.getKey(), key);
    // The render-target form is applied again whatever the type was.
    m.m_nDstAlpha = GL_ZERO;
    // The field was written directly, so the type is still 9 while the factor no longer fits it.
    // Only a setter that applies its factors without looking at the current type brings ONE back.
    m.setTargetBlendType(9);
    EXPECT_EQ(m.m_nDstAlpha, static_cast<GLenum>(GL_ONE));
}

// Puts the debug level back at the end of a test.
struct DebugLevelGuard {
    // A destructor also runs when a failed ASSERT returns early, so later tests in the process do
    // not inherit the raised level.
    ~DebugLevelGuard() { omsa::g_nDebugLevel = saved; }
    // The level is read when the guard is constructed, so the guard has to be declared before the
    // test changes it.
    int saved = omsa::g_nDebugLevel;
};

TEST(JCMaterial, BlendTypesDrawnAsSourceOverWarnFromDebugLevel2) {
    DebugLevelGuard guard;
    const struct {
        int type;
        const char* name;
    } warned[] = {{1, "BLEND_TYPE_SOURCE_ATOP"},
                  {4, "BLEND_TYPE_DESTINATION_OVER"},
                  {5, "BLEND_TYPE_DESTINATION_ATOP"},
                  {10, "BLEND_TYPE_XOR"}};
    for (const auto& w : warned) {
        {
            omsa::g_nDebugLevel = 1;
            // The inner block ends this capture before the one for level 2 begins, so the lines of
            // the two levels cannot mix.
            omsa_test::LogCapture log;
            JCMaterial m;
            m.setBlendType(w.type);
            EXPECT_TRUE(log.lines().empty()) << w.type;
            // The level decides only about the warning; the source-over factors are set either
            // way.
            EXPECT_EQ(text(m), text({ONE, OMSA, ONE, OMSA}));
        }
        omsa::g_nDebugLevel = 2;
        omsa_test::LogCapture log;
        JCMaterial m;
        m.setBlendType(w.type);
        // The type is already w.type at this point, yet the render-target setter does its work
        // again and so adds the second warning.
        m.setTargetBlendType(w.type);
        // An ASSERT, because the lines below index entries 0 and 1 and would read past the end of
        // a shorter log.
        ASSERT_EQ(log.lines().size(), 2u) << w.type;
        EXPECT_EQ(log.lines()[0].text, std::string("JCMaterial::setBlendType ") + w.name + " Not supported yet");
        EXPECT_EQ(log.lines()[1].text, std::string("JCMaterial::setTargetBlendType ") + w.name + " Not supported yet");
        EXPECT_EQ(log.lines()[0].level, omsa::LogLevel::Warning);
    }
}

TEST(JCMaterial, TheKeyFollowsTexturesProgramAlphaBlendTypeAndFilterOnly) {
    // These addresses hold no texture. That works as long as the setters and getKey use the
    // pointer's value and never read through it.
    auto* texture = reinterpret_cast<omsa::JCTexture*>(0x1000);
    auto* other = reinterpret_cast<omsa::JCTexture*>(0x2000);
    JCMaterial a, b;
    a.setFillImageShaderParam(texture, 0.5f, 0, 0, 0, 1, 1);
    // Differs from a only in the four range numbers, which go to the uniform block. Equal keys
    // therefore do not mean equal uniforms.
    b.setFillImageShaderParam(texture, 0.5f, 0, 0.25f, 0.5f, 0.75f, 1);
    EXPECT_EQ(a.getKey(), b.getKey());
    b.setTargetBlendType(0);
    b.m_kShaderData.g_Color[0] = 1.f;
    EXPECT_EQ(a.getKey(), b.getKey());

    // From here on b differs from a in one key field at a time: the texture, then the alpha, then
    // the blend type.
    b.setDrawImageShaderParam(other, 0.5f, 0);
    EXPECT_NE(a.getKey(), b.getKey());
    b.setDrawImageShaderParam(texture, 0.25f, 0);
    EXPECT_NE(a.getKey(), b.getKey());
    b.setDrawImageShaderParam(texture, 0.5f, 8);
    EXPECT_NE(a.getKey(), b.getKey());
    // Back to the values of a, and the keys agree again: the key depends on the fields as they are
    // now, not on what was set in between.
    b.setDrawImageShaderParam(texture, 0.5f, 0);
    EXPECT_EQ(a.getKey(), b.getKey());
    b.setShaderProgram(reinterpret_cast<omsa::JCGpuProgram*>(0x3000));
    EXPECT_NE(a.getKey(), b.getKey());
    // Takes the program out again, so that the filter values set next are the only difference
    // left.
    b.setShaderProgram(nullptr);
    b.setDrawFilterImageShaderParam(texture, 0.5f, 0, 1, 1, 1, 0.5f);
    EXPECT_NE(a.getKey(), b.getKey());
}

// keyEquals answers whether the key bytes are the same: bytes that differ and still hash
// alike (two alphas chosen so) are different keys, and their draws never share a group.
TEST(JCMaterial, KeyEqualsComparesTheKeyBytes) {
    auto* texture = reinterpret_cast<omsa::JCTexture*>(0x1000);
    // Makes a float from an exact bit pattern; memcpy does this without breaking the aliasing
    // rules. The two patterns below are about 0.5022 and 0.5002, both ordinary alphas.
    auto alpha = [](uint32_t bits) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    };
    // Material a always has blend type 0. The pair 0 and -0 compares equal as floats but differs
    // in the sign bit, so as key bytes it is different. The last row depends on the hash that
    // getKey uses: if that changes, a new colliding pair has to be found.
    const struct {
        const char* name;
        float alphaA, alphaB;
        int typeB;
        bool equal;
        bool sameHash;
    } cases[] = {
        {"same bytes", 0.5f, 0.5f, 0, true, true},
        {"another alpha", 0.5f, 0.25f, 0, false, false},
        {"another blend type", 0.5f, 0.5f, 8, false, false},
        {"0 and -0", 0.f, -0.f, 0, false, false},
        {"different bytes of one hash", alpha(0x3F009000u), alpha(0x3F000D01u), 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JCMaterial a, b;
        a.setDrawImageShaderParam(texture, c.alphaA, 0);
        b.setDrawImageShaderParam(texture, c.alphaB, c.typeB);
        EXPECT_EQ(a.keyEquals(b), c.equal);
        EXPECT_EQ(b.keyEquals(a), c.equal);
        // Equal bytes must hash alike, but equal hashes do not prove equal bytes. Code that groups
        // by getKey alone would merge the two materials of the last row.
        EXPECT_EQ(a.getKey() == b.getKey(), c.sameHash);
    }
}

TEST(JCMaterial, ParameterSettersFillTheUniformBlock) {
    JCMaterial m;
    auto* texture = reinterpret_cast<omsa::JCTexture*>(0x1000);
    m.setFillImageShaderParam(texture, 0.5f, 2, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(m.getTexture(0), texture);
    EXPECT_EQ(m.getAlpha(), 0.5f);
    EXPECT_EQ(m.getBlendType(), 2);
    EXPECT_EQ(m.m_kShaderData.g_TexRange[0], 0.1f);
    EXPECT_EQ(m.m_kShaderData.g_TexRange[3], 0.4f);

    m.setDrawFilterImageShaderParam(texture, 1.f, 0, 0.2f, 0.4f, 0.6f, 0.75f);
    // getFilterData returns the four arguments as they were passed, while the uniform block holds
    // them in another form: g_TexRange takes the first three and a 0, replacing the range set
    // above, and g_Filter has 0.25 twice where 0.75 was passed.
    const float filter[4] = {1.f, 0.25f, 0.25f, 0.f};
    const float range[4] = {0.2f, 0.4f, 0.6f, 0.f};
    const float values[4] = {0.2f, 0.4f, 0.6f, 0.75f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(m.m_kShaderData.g_Filter[i], filter[i]) << i;
        EXPECT_FLOAT_EQ(m.m_kShaderData.g_TexRange[i], range[i]) << i;
        EXPECT_FLOAT_EQ(m.getFilterData()[i], values[i]) << i;
    }
    m.setFillColorShaderParam(0.25f, 0);
    // A colour fill clears the texture of the earlier image draw. If it stayed, it would remain
    // part of the key and keep equal colour fills apart.
    EXPECT_EQ(m.getTexture(0), nullptr);
    EXPECT_EQ(m.getAlpha(), 0.25f);
}

TEST(JCMaterial, TheMaterialTableNamesTheUniformBlock) {
    JCMaterial m;
    JCNamedData* table = m.getNamedData();
    // A second, temporary material returns the same pointer, so the table is shared and outlives a
    // single material. A change made through one material would show in the others.
    ASSERT_EQ(table, JCMaterial().getNamedData());
    ASSERT_EQ(table->size(), 3);
    EXPECT_EQ(table->get("g_Color"), 0);
    EXPECT_EQ(table->get("g_TexRange"), 1);
    EXPECT_EQ(table->get("g_Filter"), 2);
    EXPECT_EQ(table->at(0).m_nDataOffset, 0);
    EXPECT_EQ(table->at(1).m_nDataOffset, 32);
    // Offsets are in bytes and do not follow the order of the entries: g_Filter is entry 2 but
    // lies at 16, before g_TexRange at 32.
    EXPECT_EQ(table->at(2).m_nDataOffset, 16);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table->at(i).m_nType, 11);
        EXPECT_EQ(table->at(i).m_nSize, 16u);
    }
    m.setFillImageShaderParam(nullptr, 1.f, 0, 1, 2, 3, 4);
    float range[4];
    // Reads the range back through the table's offset, which ties the table to the real layout of
    // the block. The four floats at byte 32 must be 1, 2, 3, 4, so element 2 is 3.
    std::memcpy(range, m.getShaderData() + table->at(1).m_nDataOffset, sizeof range);
    EXPECT_EQ(range[2], 3.f);
}

// For codes 1 to 14 the size is the count times a fixed number of bytes, such as 3 * 16 = 48 for
// code 11 and 2 * 64 = 128 for code 14. Code 15 does not follow this: a count of 7 gives 8. Codes
// outside 1 to 15 give 0.
TEST(JCNamedData, SizesByTypeCode) {
    const struct {
        int type, count, size;
    } cases[] = {{1, 3, 3},   {2, 3, 3},   {3, 3, 6},    {4, 3, 6},   {5, 3, 12},  {6, 3, 12},
                 {7, 3, 12},  {8, 3, 24},  {9, 3, 24},   {10, 3, 36}, {11, 3, 48}, {12, 3, 48},
                 {13, 3, 108}, {14, 2, 128}, {15, 7, 8}, {0, 3, 0},   {16, 3, 0},  {-1, 3, 0}};
    for (const auto& c : cases) EXPECT_EQ(JCNamedData::getSize(c.type, c.count), c.size) << c.type;
}

TEST(JCNamedData, AddingANameTwiceOverwritesItsEntryAndSaysSo) {
    JCNamedData table;
    // The message about the repeated name goes to standard output and not to the log, so the
    // capture has to start before the add calls.
    testing::internal::CaptureStdout();
    // After the name come the offset, the type code, the count and a size that matters here only
    // for type 0. The second g_Color has 2 elements of type 7 at 4 bytes each, hence the size of 8
    // below.
    table.add("g_Color", 0, 11, 1, 0).add("mmat", 16, 14, 1, 0).add("raw", 80, 0, 1, 6).add("g_Color", 96, 7, 2, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "已经存在这个变量了[g_Color]! 下面要修改他\n");
    ASSERT_EQ(table.size(), 3);
    // The repeated name keeps its index and adds no entry, so indexes looked up earlier still
    // point to the same name.
    EXPECT_EQ(table.get("g_Color"), 0);
    EXPECT_EQ(table.at(0).m_nDataOffset, 96);
    EXPECT_EQ(table.at(0).m_nType, 7);
    EXPECT_EQ(table.at(0).m_nSize, 8u);
    EXPECT_EQ(table.at(1).m_nSize, 64u);
    // Type 0 keeps the size given.
    EXPECT_EQ(table.at(2).m_nSize, 6u);
    EXPECT_STREQ(table.nameOf(2), "raw");
    // Names match as a whole and by case: the start of "mmat" is not enough. A null name is
    // answered with -1, like an unknown one.
    EXPECT_EQ(table.get("mma"), -1);
    EXPECT_EQ(table.get("G_COLOR"), -1);
    EXPECT_EQ(table.get(nullptr), -1);
}

TEST(JCMaterialManager, HandsOutTheSameMaterialsAgainAfterAReset) {
    omsa::JCMaterialManager pool;
    JCMaterial* a = pool.getMaterial();
    JCMaterial* b = pool.getMaterial();
    EXPECT_NE(a, b);
    a->setAlpha(0.5f);
    // A reset only starts the handing out from the beginning again, in the same order; it neither
    // frees the materials nor clears their fields. A pointer kept across it will be handed out to
    // another user, who must set every field that matters.
    pool.reset();
    EXPECT_EQ(pool.getMaterial(), a);
    EXPECT_EQ(a->getAlpha(), 0.5f);  // kept from its last use
    EXPECT_EQ(pool.getMaterial(), b);
    EXPECT_NE(pool.getMaterial(), b);
}

// A pooled material is set up again frame after frame, mostly as it was. Whatever the
// order of setups, its key must be the one a new material given only the last setup has.
TEST(JCMaterial, AReusedMaterialsKeyFollowsItsLastSetup) {
    auto* texture = reinterpret_cast<omsa::JCTexture*>(0x1000);
    auto* other = reinterpret_cast<omsa::JCTexture*>(0x2000);
    auto* program = reinterpret_cast<omsa::JCGpuProgram*>(0x3000);
    using Setup = std::function<void(JCMaterial&)>;
    // The last two setups change a single field and keep the rest from whatever came before. Some
    // neighbours differ as little as possible, such as alpha 0 and -0, to catch a setter that
    // wrongly takes the new value for the old one.
    const std::vector<std::pair<const char*, Setup>> setups = {
        {"image", [&](JCMaterial& m) { m.setShaderProgram(program); m.setDrawImageShaderParam(texture, 0.5f, 0); }},
        {"other texture", [&](JCMaterial& m) { m.setShaderProgram(program); m.setDrawImageShaderParam(other, 0.5f, 0); }},
        {"alpha -0", [&](JCMaterial& m) { m.setShaderProgram(program); m.setDrawImageShaderParam(texture, -0.f, 0); }},
        {"alpha 0", [&](JCMaterial& m) { m.setShaderProgram(program); m.setDrawImageShaderParam(texture, 0.f, 0); }},
        {"colour", [&](JCMaterial& m) { m.setShaderProgram(nullptr); m.setFillColorShaderParam(0.5f, 0); }},
        {"colour lighter", [&](JCMaterial& m) { m.setShaderProgram(nullptr); m.setFillColorShaderParam(0.5f, 8); }},
        {"pattern", [&](JCMaterial& m) { m.setFillImageShaderParam(texture, 1.f, 0, 0, 0, 1, 1); }},
        {"filter", [&](JCMaterial& m) { m.setDrawFilterImageShaderParam(texture, 1.f, 0, 1, 0.5f, 0, 1); }},
        {"other filter", [&](JCMaterial& m) { m.setDrawFilterImageShaderParam(texture, 1.f, 0, 1, 0.5f, 0.25f, 1); }},
        {"target blend", [&](JCMaterial& m) { m.setTargetBlendType(3); }},
        {"alpha", [&](JCMaterial& m) { m.setAlpha(0.25f); }},
    };
    // A new material holding the same fields, its key computed from scratch.
    auto keyOfItsFields = [](const JCMaterial& m) {
        // Built from the fields read back and not by running the setup again, since a setup such
        // as "alpha" leaves the other fields to the history of the reused material.
        JCMaterial fresh;
        fresh.setShaderProgram(m.getShaderProgram());
        const float* f = m.getFilterData();
        // This one call sets the texture, alpha, blend type and filter values together. The
        // uniforms it also writes do not matter, as they are not part of the key.
        fresh.setDrawFilterImageShaderParam(m.getTexture(0), m.getAlpha(), m.getBlendType(), f[0], f[1], f[2], f[3]);
        return fresh.getKey();
    };
    JCMaterial reused;
    for (size_t i = 0; i < setups.size(); ++i) {
        // Each setup twice in a row, then after each of the others.
        for (size_t j : {i, i}) {
            // The second round repeats a setup that changes nothing, where a setter may skip its
            // work but must still leave a correct key.
            setups[j].second(reused);
            EXPECT_EQ(reused.getKey(), keyOfItsFields(reused)) << setups[j].first;
        }
        // Covers each ordered pair of the 11 setups, 121 in all, on the same material, so state
        // left over from earlier pairs is tested as well.
        for (size_t j = 0; j < setups.size(); ++j) {
            setups[j].second(reused);
            setups[i].second(reused);
            EXPECT_EQ(reused.getKey(), keyOfItsFields(reused)) << setups[j].first << ", then " << setups[i].first;
        }
    }
    // Two materials reached by different orders but holding the same fields agree.
    JCMaterial a, b;
    setups[0].second(a);
    setups[1].second(b);
    setups[4].second(b);
    // By now b has had another texture and then neither program nor texture; this setup has to
    // bring back both to agree with a.
    setups[0].second(b);
    EXPECT_EQ(a.getKey(), b.getKey());
    setups[2].second(a);
    setups[3].second(b);
    // b goes from alpha 0 to -0 here, while a never held 0. A setter that compared the two with ==
    // would see no change, keep 0 and leave b with a different key.
    setups[2].second(b);
    EXPECT_EQ(a.getKey(), b.getKey());
    JCMaterial zero;
    // Program, texture and blend type are those of a, so the sign bit of the alpha is all that can
    // separate the keys.
    setups[3].second(zero);
    EXPECT_NE(a.getKey(), zero.getKey());  // -0 and 0 are different bytes of the key
}

}  // namespace OMSA_UNITY_ID
