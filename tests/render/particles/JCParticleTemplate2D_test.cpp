// 2D particle templates: the ring a template keeps (emission, retirement, freeing and
// reuse, frame by frame), the arrays its settings build, and its command records as the
// public dispatcher's create and delete records and the template's own records reach it.
#include "render/particles/JCParticleTemplate2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/CmdRecords.h"
#include "render/JCCmdDispathManager.h"
#include "render/particles/JCParticleSetting2D.h"
#include "render/particles/JCParticleTemplate2DCmdDispath.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCParticleSetting2D;
using omsa::JCParticleTemplate2D;
using omsa_test::CmdRecords;
using omsa::JCParticleTemplate2DCmd;
using omsa::JCPublicCmd;
using omsa_test::LogCapture;

constexpr float kUnitUV[4] = {0.f, 0.f, 1.f, 1.f};

JCParticleSetting2D settings(int maxParticles, float duration) {
    JCParticleSetting2D s;
    s.m_nMaxParticles = maxParticles;
    s.m_fDuration = duration;
    return s;
}

// One drawn frame and the ring it leaves.
struct Frame {
    bool playing;
    int active, fresh, free, retired, counter;
    float time;
};

// A ring of 4 whose particles live 0.04 s: three are born on frames 2 to 4; the full
// ring drops the emissions of frames 5 and 6 (the slot after the last is still retired);
// stopped, the dead are freed three frames after they died; playing again, the ring
// wraps.
const Frame kFrames[] = {
    // playing, first active, first new, first free, first retired, draw counter, time
    {true, 0, 0, 0, 0, 1, 0.f},      // 1: nothing born on the first frame
    {true, 0, 1, 1, 0, 1, 0.016f},   // 2: slot 0 born at time 0
    {true, 0, 2, 2, 0, 1, 0.032f},   // 3: slot 1 born at 0.016
    {true, 1, 3, 3, 0, 2, 0.048f},   // 4: slot 2 born; slot 0 is 0.048 old and retires
    {true, 2, 3, 3, 0, 3, 0.064f},   // 5: the ring is full; slot 1 retires
    {true, 3, 3, 3, 0, 4, 0.f},      // 6: full again; slot 2 retires, the ring is empty
    {false, 3, 3, 3, 1, 5, 0.f},     // 7: slot 0 died three frames ago and is freed
    {false, 3, 3, 3, 2, 6, 0.f},     // 8
    {false, 3, 3, 3, 3, 1, 0.f},     // 9: all freed, the counter starts again
    {true, 3, 0, 0, 3, 1, 0.016f},   // 10: slot 3 born; first free wraps to 0
    {true, 3, 1, 1, 3, 1, 0.032f},   // 11: slot 0 born; the live range wraps
};

TEST(JCParticleTemplate2D, TheRingEmitsRetiresAndFreesFrameByFrame) {
    std::srand(7);
    JCParticleTemplate2D t(1);
    ASSERT_TRUE(t.initSetting(settings(4, 0.04f)));
    int n = 0;
    for (const Frame& f : kFrames) {
        SCOPED_TRACE("frame " + std::to_string(++n));
        t.setPlaying(f.playing);
        t.loop(10.f, 20.f, kUnitUV);
        EXPECT_EQ(t.m_nFirstActiveElement, f.active);
        EXPECT_EQ(t.m_nFirstNewElement, f.fresh);
        EXPECT_EQ(t.m_nFirstFreeElement, f.free);
        EXPECT_EQ(t.m_nFirstRetiredElement, f.retired);
        EXPECT_EQ(t.m_nDrawCounter, f.counter);
        EXPECT_NEAR(t.m_fCurrentTime, f.time, 1e-6);
    }
    // Slot 3 and slot 0 were born at the time of their frame, before it advanced.
    const float* v = t.getVertices();
    const int particle = JCParticleTemplate2D::kVerticesPerParticle * JCParticleTemplate2D::kFloatsPerVertex;
    EXPECT_EQ(v[3 * particle + JCParticleTemplate2D::kTimeFloat], 0.f);
    EXPECT_NEAR(v[0 * particle + JCParticleTemplate2D::kTimeFloat], 0.016f, 1e-6);
}

TEST(JCParticleTemplate2D, APlayingTemplateEmitsOncePerDrawnFrameFromTheSecond) {
    struct Case {
        int maxParticles;
        int frames;
        int living;
    };
    // A ring of one never emits: the slot after its only slot is the retired one.
    for (const Case& c : {Case{1, 50, 0}, Case{100, 1, 0}, Case{100, 2, 1}, Case{100, 60, 59}, Case{10, 60, 9}}) {
        SCOPED_TRACE("ring " + std::to_string(c.maxParticles) + ", " + std::to_string(c.frames) + " frames");
        JCParticleTemplate2D t(1);
        ASSERT_TRUE(t.initSetting(settings(c.maxParticles, 1000.f)));
        t.setPlaying(true);
        for (int i = 0; i < c.frames; ++i) t.loop(0.f, 0.f, kUnitUV);
        const int living = (t.m_nFirstFreeElement - t.m_nFirstActiveElement + c.maxParticles) % c.maxParticles;
        EXPECT_EQ(living, c.living);
        EXPECT_EQ(t.hasLiving(), c.living > 0);
    }
}

TEST(JCParticleTemplate2D, AStoppedTemplateAgesItsParticlesUntilTheyRetire) {
    JCParticleTemplate2D t(1);
    ASSERT_TRUE(t.initSetting(settings(8, 0.1f)));
    t.setPlaying(true);
    for (int i = 0; i < 3; ++i) t.loop(0.f, 0.f, kUnitUV);
    ASSERT_EQ(t.m_nFirstFreeElement, 2);
    t.setPlaying(false);
    // The time goes on from 0.032 by 0.016 a draw; the youngest, born at 0.016, retires
    // at the first time from 0.116 on: 0.128, the sixth draw.
    int draws = 0;
    while (t.hasLiving() && draws < 100) {
        t.loop(0.f, 0.f, kUnitUV);
        ++draws;
    }
    EXPECT_EQ(draws, 6);
    EXPECT_EQ(t.m_nFirstFreeElement, 2) << "nothing was emitted while stopped";
    EXPECT_EQ(t.m_fCurrentTime, 0.f);
}

TEST(JCParticleTemplate2D, EmittedParticlesCarryTheirStartValuesOnAllFourCorners) {
    JCParticleSetting2D s = settings(4, 1.f);
    s.m_vPositionVariance[0] = 0.f;
    s.m_fMinStartSize = s.m_fMaxStartSize = 6.f;
    s.m_nDisableColor = 1;
    JCParticleTemplate2D t(1);
    ASSERT_TRUE(t.initSetting(s));
    t.setPlaying(true);
    t.loop(30.f, 40.f, kUnitUV);
    t.loop(30.f, 40.f, kUnitUV);
    ASSERT_EQ(t.m_nFirstFreeElement, 1);
    const float* v = t.getVertices();
    const float corners[4][2] = {{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}};
    for (int k = 0; k < 4; ++k) {
        const float* c = v + k * JCParticleTemplate2D::kFloatsPerVertex;
        EXPECT_EQ(c[0], corners[k][0]);
        EXPECT_EQ(c[1], corners[k][1]);
        EXPECT_EQ(c[4], 30.f);  // position
        EXPECT_EQ(c[5], 40.f);
        EXPECT_EQ(c[10], 1.f);  // colour disabled: white
        EXPECT_EQ(c[18], 6.f);  // start size
        for (int f = 4; f < JCParticleTemplate2D::kFloatsPerVertex; ++f) EXPECT_EQ(c[f], v[f]) << "float " << f;
    }
}

TEST(JCParticleTemplate2D, IndicesNameTheFourCornersOfEachParticle) {
    JCParticleTemplate2D t(1);
    ASSERT_TRUE(t.initSetting(settings(JCParticleTemplate2D::kMaxParticles, 1.f)));
    const uint16_t* i = t.getIndices();
    const std::vector<uint16_t> first(i, i + 12);
    EXPECT_EQ(first, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    const uint16_t* last = i + (JCParticleTemplate2D::kMaxParticles - 1) * 6;
    EXPECT_EQ(std::vector<uint16_t>(last, last + 6), (std::vector<uint16_t>{65532, 65533, 65534, 65532, 65534, 65535}));
}

// Each particle shows one row of a texture of stacked frames: the row its random value
// falls in, or the row of the particle before when that one is further down.
TEST(JCParticleTemplate2D, FrameRowsNeverGoBackFromOneParticleToTheNext) {
    for (int frames : {0, 1, 4, 7, 1 << 30}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        JCParticleSetting2D s = settings(64, 1.f);
        s.m_nTextureCount = frames;
        const int rows = frames > 0 ? frames : 1;
        std::srand(11);
        std::vector<double> rowOf;
        int row = 0;
        for (int j = 0; j < 64; ++j) {
            const double r = std::rand() * std::ldexp(1.0, -31);
            row = std::max(row, std::min(rows - 1, static_cast<int>(r * rows)));
            rowOf.push_back(row);
        }
        std::srand(11);
        JCParticleTemplate2D t(1);
        ASSERT_TRUE(t.initSetting(s));
        const float h = 1.f / static_cast<float>(rows);
        for (int j = 0; j < 64; ++j) {
            const float* p = t.getVertices() + j * 4 * JCParticleTemplate2D::kFloatsPerVertex;
            const float top = p[3], bottom = p[2 * JCParticleTemplate2D::kFloatsPerVertex + 3];
            EXPECT_FLOAT_EQ(top, static_cast<float>(rowOf[static_cast<size_t>(j)]) * h) << "particle " << j;
            EXPECT_FLOAT_EQ(bottom, top + h) << "particle " << j;
        }
    }
}

TEST(JCParticleTemplate2D, TextureCoordinatesFollowTheImageRectangle) {
    JCParticleTemplate2D t(1);
    ASSERT_TRUE(t.initSetting(settings(2, 1.f)));
    const float part[4] = {0.5f, 0.25f, 0.75f, 0.5f};
    t.loop(0.f, 0.f, part);
    const float* v = t.getVertices();
    const int stride = JCParticleTemplate2D::kFloatsPerVertex;
    EXPECT_EQ(v[2], 0.5f);            // corner 0: u 0
    EXPECT_EQ(v[stride + 2], 0.75f);  // corner 1: u 1
    EXPECT_EQ(v[3], 0.25f);
    EXPECT_EQ(v[2 * stride + 3], 0.5f);
    // Back to the whole texture: the unit coordinates return.
    t.loop(0.f, 0.f, kUnitUV);
    EXPECT_EQ(v[2], 0.f);
    EXPECT_EQ(v[stride + 2], 1.f);
    EXPECT_EQ(v[2 * stride + 3], 1.f);
}

// ---- Command records ----

class ParticleRecords : public testing::Test {
protected:
    static constexpr int kId = 3;

    ParticleRecords() {
        CmdRecords r;
        r.cmd(JCPublicCmd::createParticalTemplate2D, 0).i(kId);
        run(r);
    }
    void run(CmdRecords& r) { table.dispatchRenderCmd(r.stream(), ++frame); }
    JCParticleTemplate2D* tmpl() const {
        auto* d = dynamic_cast<omsa::JCParticleTemplate2DCmdDispath*>(table.getDispath(kId));
        return d != nullptr ? d->getTemplate() : nullptr;
    }
    static std::string bytesOf(const JCParticleSetting2D& s, size_t n = JCParticleSetting2D::kByteSize) {
        std::string b(reinterpret_cast<const char*>(&s), sizeof s);
        b.resize(n, '\0');
        return b;
    }
    // setSetting, then play: the play shows whether the dispatch went on after it.
    void sendSettings(const std::string& bytes) {
        CmdRecords r;
        r.cmd(JCParticleTemplate2DCmd::setSetting, kId).bytes(bytes).cmd(JCParticleTemplate2DCmd::play, kId);
        run(r);
    }

    omsa::JCCmdDispathManager table;
    int frame = 0;
};

TEST_F(ParticleRecords, TheRecordsSetTheTemplateAndDeleteEndsIt) {
    ASSERT_NE(tmpl(), nullptr);
    EXPECT_EQ(tmpl()->m_nShaderID, 1024);
    EXPECT_EQ(tmpl()->m_nImageID, -1);
    JCParticleSetting2D s = settings(5, 2.f);
    s.m_nBlendState = 1;
    s.m_vGravity[1] = -9.f;
    CmdRecords r;
    r.cmd(JCParticleTemplate2DCmd::setSetting, kId).bytes(bytesOf(s)).cmd(JCParticleTemplate2DCmd::setImage, kId).i(42)
        .cmd(JCParticleTemplate2DCmd::play, kId);
    run(r);
    EXPECT_EQ(r.stream().m_nReadPos, r.stream().m_nDataSize);
    ASSERT_TRUE(tmpl()->hasSettings());
    EXPECT_EQ(tmpl()->getCapacity(), 5);
    EXPECT_EQ(tmpl()->getSetting()->m_nBlendState, 1);
    EXPECT_EQ(tmpl()->getSetting()->m_vGravity[1], -9.f);
    EXPECT_EQ(tmpl()->m_nImageID, 42);
    EXPECT_TRUE(tmpl()->m_bPlaying);

    CmdRecords stop;
    stop.cmd(JCParticleTemplate2DCmd::stop, kId).cmd(JCPublicCmd::deleteParticalTemplate2D, 0).i(kId);
    run(stop);
    EXPECT_EQ(table.getDispath(kId), nullptr);
}

TEST_F(ParticleRecords, AnUnknownCommandIsLoggedAndNotConsumed) {
    CmdRecords r;
    r.cmd(4);
    LogCapture log;
    table.getDispath(kId)->dispatchRenderCmd(r.stream(), 1);
    EXPECT_EQ(r.stream().m_nReadPos, 0u);
    EXPECT_TRUE(log.contains("JCParticleTemplate2DCmdDispath::dispatchRenderCmd Wrong command number!,cmd=4"))
        << log.text();
}

TEST_F(ParticleRecords, SettingsLongerThanTheRecordTakeTheirFirstBytes) {
    sendSettings(bytesOf(settings(6, 1.f), 222));
    ASSERT_TRUE(tmpl()->hasSettings());
    EXPECT_EQ(tmpl()->getCapacity(), 6);
    EXPECT_TRUE(tmpl()->m_bPlaying);
}

// Settings that cannot be taken: refused with a line, the template keeps its ring, and
// the records after them still run.
struct Refusal {
    const char* name;
    int length;
    int maxParticles;
    const char* line;
};

class RefusedSettings : public ParticleRecords, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusedSettings, KeepTheOldSettings) {
    const Refusal& c = GetParam();
    sendSettings(bytesOf(settings(3, 1.f)));
    tmpl()->setPlaying(false);
    LogCapture log;
    sendSettings(bytesOf(settings(c.maxParticles, 5.f), static_cast<size_t>(c.length)));
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_TRUE(log.contains(c.line)) << log.text();
    EXPECT_EQ(tmpl()->getCapacity(), 3);
    EXPECT_EQ(tmpl()->getSetting()->m_fDuration, 1.f);
    EXPECT_TRUE(tmpl()->m_bPlaying);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedSettings,
    testing::Values(Refusal{"Short", 215, 8, "refused 215 bytes of settings for template 3"},
                    Refusal{"Empty", 0, 8, "refused 0 bytes of settings"},
                    Refusal{"NoParticles", 216, 0, "0 particles (1 to 16384)"},
                    Refusal{"NegativeParticles", 216, -5, "-5 particles"},
                    Refusal{"BeyondSixteenBitIndices", 216, 16385, "16385 particles"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// Counts that cannot be right end the buffer there: nothing after them runs.
TEST_F(ParticleRecords, ACountNegativeOrPastTheEndDropsTheRestOfTheBuffer) {
    for (int32_t count : {-4, 400}) {
        SCOPED_TRACE(count);
        CmdRecords r;
        r.malformed(JCParticleTemplate2DCmd::setSetting, kId).i(count).fs({0.f, 0.f, 0.f});
        r.cmd(JCParticleTemplate2DCmd::play, kId);
        LogCapture log;
        run(r);
        EXPECT_EQ(r.stream().m_nReadPos, r.stream().m_nDataSize);
        EXPECT_TRUE(log.contains("the rest of the buffer is dropped")) << log.text();
        EXPECT_FALSE(tmpl()->hasSettings());
        EXPECT_FALSE(tmpl()->m_bPlaying);
    }
}

TEST_F(ParticleRecords, NewSettingsStartAnEmptyRingOnTheUnitSquare) {
    sendSettings(bytesOf(settings(8, 100.f)));
    const float part[4] = {0.5f, 0.5f, 1.f, 1.f};
    for (int i = 0; i < 6; ++i) tmpl()->loop(0.f, 0.f, part);
    ASSERT_EQ(tmpl()->m_nFirstFreeElement, 5);

    // A smaller ring: indices from the old one would lie outside it.
    sendSettings(bytesOf(settings(2, 100.f)));
    JCParticleTemplate2D* t = tmpl();
    EXPECT_EQ(t->getCapacity(), 2);
    EXPECT_EQ(t->m_nFirstActiveElement, 0);
    EXPECT_EQ(t->m_nFirstNewElement, 0);
    EXPECT_EQ(t->m_nFirstFreeElement, 0);
    EXPECT_EQ(t->m_nFirstRetiredElement, 0);
    EXPECT_EQ(std::vector<float>(t->m_vUVRect, t->m_vUVRect + 4), (std::vector<float>{0.f, 0.f, 1.f, 1.f}));
    // The same image rectangle again maps the new unit coordinates into it.
    t->loop(0.f, 0.f, part);
    EXPECT_EQ(t->getVertices()[JCParticleTemplate2D::kFloatsPerVertex + 2], 1.f);
    EXPECT_EQ(t->getVertices()[2], 0.5f);
}

TEST_F(ParticleRecords, ATemplateWithoutSettingsDoesNothingWhenDrawn) {
    tmpl()->setPlaying(true);
    for (int i = 0; i < 3; ++i) tmpl()->loop(0.f, 0.f, kUnitUV);
    EXPECT_EQ(tmpl()->m_nDrawCounter, 0);
    EXPECT_FALSE(tmpl()->hasLiving());
}

TEST_F(ParticleRecords, ThePublicCreateRefusesIdsThatAreNotObjects) {
    LogCapture log;
    CmdRecords r;
    r.cmd(JCPublicCmd::createParticalTemplate2D, 0).i(0).cmd(JCPublicCmd::createParticalTemplate2D, 0).i(-2);
    run(r);
    EXPECT_EQ(log.count("refused the template id"), 2) << log.text();
    EXPECT_EQ(table.getDispath(0) != nullptr, true);
    EXPECT_EQ(dynamic_cast<omsa::JCParticleTemplate2DCmdDispath*>(table.getDispath(0)), nullptr);
}

}  // namespace OMSA_UNITY_ID
