#pragma once
// The start values of one particle as its four vertices carry them (floats 4 to 28 of
// the particle vertex): drawn from the template's settings when the particle is emitted.
// Render thread only.
#include <cstdint>

namespace omsa {

struct JCParticleSetting2D;

struct JCParticleData2D {
    // The values, in vertex order.
    static constexpr int kFloatCount = 25;

    // Only the age offset and the time start at zero; initData writes everything.
    JCParticleData2D() = default;

    // Fills every value for a particle born now at position, moving with the emitter's
    // velocity, at time (seconds). Each random value is a fresh rand() x 2^-31.
    void initData(const JCParticleSetting2D& settings, const float position[3], const float emitterVelocity[3],
                  float time);
    // The kFloatCount values in vertex order.
    void copyTo(float* out) const;

    float m_vPosition[3];
    float m_vVelocity[3];
    float m_vStartColor[4];
    float m_vEndColor[4];
    float m_fStartSize;
    float m_fEndSize;
    float m_fRotation;
    float m_fStartRadius;
    float m_fEndRadius;
    float m_vRadian[4];
    float m_fAgeAddScale = 0.f;
    float m_fTime = 0.f;
};

// A random value in [0, 1): rand() x 2^-31, from the process-wide generator.
float particleRandom();

}  // namespace omsa
