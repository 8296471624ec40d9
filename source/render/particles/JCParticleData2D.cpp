/*
 * Draws one particle's start values from the minimum and maximum pairs of the settings, then
 * flattens them into the float order of a vertex. initData has to run before copyTo, since most
 * fields hold no value until then. The draws share one process-wide generator, so adding, removing
 * or reordering one shifts the values that follow.
 */
#include "render/particles/JCParticleData2D.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/particles/JCParticleSetting2D.h"

namespace omsa {

namespace {
// b.t + a.(1 - t): rounds differently from a + (b - a).t, and the emitted values keep
// this form.
float lerp(float a, float b, float t) { return b * t + a * (1.f - t); }
constexpr float kTwoPi = 6.2831855f;
}  // namespace

float particleRandom() { return static_cast<float>(std::rand()) * 0x1p-31f; }

void JCParticleData2D::initData(const JCParticleSetting2D& s, const float position[3],
                                const float emitterVelocity[3], float time) {
    for (int i = 0; i < 3; ++i) {
        m_vPosition[i] = position[i];
        m_vVelocity[i] = s.m_fEmitterVelocitySensitivity * emitterVelocity[i];
    }
    // The horizontal speed is drawn first and then turned by a random angle in the x-z plane; y
    // gets its own draw. With a range of 2 to 4, d = 0.5 gives a speed of 3. The results add to
    // the emitter's share set above.
    const float d = particleRandom();
    const float angle = particleRandom() * kTwoPi;
    const float speed = lerp(s.m_fMinHorizontalVelocity, s.m_fMaxHorizontalVelocity, d);
    m_vVelocity[0] += speed * std::cos(angle);
    m_vVelocity[2] += speed * std::sin(angle);
    m_vVelocity[1] += lerp(s.m_fMinVerticalVelocity, s.m_fMaxVerticalVelocity, particleRandom());

    // White includes an alpha of 1, and this case takes no random values. It wins over the
    // per-channel setting.
    if (s.m_nDisableColor != 0) {
        for (int i = 0; i < 4; ++i) m_vStartColor[i] = m_vEndColor[i] = 1.f;
    } else if (s.m_nColorComponentInter != 0) {
        for (int i = 0; i < 4; ++i) m_vStartColor[i] = lerp(s.m_vMinStartColor[i], s.m_vMaxStartColor[i], particleRandom());
        for (int i = 0; i < 4; ++i) m_vEndColor[i] = lerp(s.m_vMinEndColor[i], s.m_vMaxEndColor[i], particleRandom());
    } else {
        // One draw for all four channels keeps the colour on the straight line between the two
        // limits, so no new hues appear.
        const float start = particleRandom();
        for (int i = 0; i < 4; ++i) m_vStartColor[i] = lerp(s.m_vMinStartColor[i], s.m_vMaxStartColor[i], start);
        const float end = particleRandom();
        for (int i = 0; i < 4; ++i) m_vEndColor[i] = lerp(s.m_vMinEndColor[i], s.m_vMaxEndColor[i], end);
    }

    // Start and end size share t: at 0.25 both lie a quarter of the way up their ranges. The radii
    // below are paired the same way.
    float t = particleRandom();
    m_fStartSize = lerp(s.m_fMinStartSize, s.m_fMaxStartSize, t);
    m_fEndSize = lerp(s.m_fMinEndSize, s.m_fMaxEndSize, t);
    m_fRotation = lerp(s.m_fMinRotateSpeed, s.m_fMaxRotateSpeed, particleRandom());
    t = particleRandom();
    m_fStartRadius = lerp(s.m_fMinStartRadius, s.m_fMaxStartRadius, t);
    m_fEndRadius = lerp(s.m_fMinEndRadius, s.m_fMaxEndRadius, t);

    m_vRadian[0] = lerp(s.m_fMinHorizontalStartRadian, s.m_fMaxHorizontalStartRadian, particleRandom());
    m_vRadian[1] = lerp(s.m_fMinVerticalStartRadian, s.m_fMaxVerticalStartRadian, particleRandom());
    if (s.m_nUseEndRadian != 0) {
        m_vRadian[2] = lerp(s.m_fMinHorizontalEndRadian, s.m_fMaxHorizontalEndRadian, particleRandom());
        m_vRadian[3] = lerp(s.m_fMinVerticalEndRadian, s.m_fMaxVerticalEndRadian, particleRandom());
    } else {
        m_vRadian[2] = m_vRadian[0];
        m_vRadian[3] = m_vRadian[1];
    }
    m_fAgeAddScale = s.m_fAgeAddScale * particleRandom();
    m_fTime = time;
}

// out needs room for 25 floats: 3 + 3 + 4 + 4 + 5 single values + 4 + 2. The order of the calls is
// the vertex layout, so the time must stay last.
void JCParticleData2D::copyTo(float* out) const {
    float* o = out;
    auto put = [&o](const float* v, int n) {
        std::memcpy(o, v, sizeof(float) * static_cast<size_t>(n));
        o += n;
    };
    put(m_vPosition, 3);
    put(m_vVelocity, 3);
    put(m_vStartColor, 4);
    put(m_vEndColor, 4);
    put(&m_fStartSize, 1);
    put(&m_fEndSize, 1);
    put(&m_fRotation, 1);
    put(&m_fStartRadius, 1);
    put(&m_fEndRadius, 1);
    put(m_vRadian, 4);
    put(&m_fAgeAddScale, 1);
    put(&m_fTime, 1);
}

}  // namespace omsa
