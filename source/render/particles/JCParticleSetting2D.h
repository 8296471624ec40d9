#pragma once
// The settings of a 2D particle template: a 216-byte little-endian record the script
// sends whole (the template's setSetting command) and the template copies byte for byte.
// Render thread only.
#include <cstdint>

namespace omsa {

struct JCParticleSetting2D {
    // The bytes of the record.
    static constexpr int kByteSize = 216;

    int32_t m_nTextureCount = 0;          // frames stacked vertically in the texture (0: one)
    int32_t m_nMaxParticles = 0;           // ring size
    int32_t m_nBlendState = 0;            // blend type of the particle material
    int32_t m_nUseEndRadian = 0;          // 0: radians 3 and 4 copy radians 1 and 2
    int32_t m_nColorComponentInter = 0;   // not 0: each colour channel draws its own value
    int32_t m_nDisableColor = 0;          // not 0: start and end colour are white
    float m_fDuration = 0.f;              // particle lifetime, seconds
    float m_fAgeAddScale = 0.f;           // maximum age offset
    float m_fEmitterVelocitySensitivity = 0.f;
    float m_fMinStartSize = 0.f, m_fMaxStartSize = 0.f;
    float m_fMinEndSize = 0.f, m_fMaxEndSize = 0.f;
    float m_fMinHorizontalVelocity = 0.f, m_fMaxHorizontalVelocity = 0.f;
    float m_fMinVerticalVelocity = 0.f, m_fMaxVerticalVelocity = 0.f;
    float m_fEndVelocity = 0.f;           // the shader's u_EndVelocity
    float m_fMinRotateSpeed = 0.f, m_fMaxRotateSpeed = 0.f;
    float m_fMinStartRadius = 0.f, m_fMaxStartRadius = 0.f;
    float m_fMinEndRadius = 0.f, m_fMaxEndRadius = 0.f;
    float m_fMinHorizontalStartRadian = 0.f, m_fMaxHorizontalStartRadian = 0.f;
    float m_fMinVerticalStartRadian = 0.f, m_fMaxVerticalStartRadian = 0.f;
    float m_fMinHorizontalEndRadian = 0.f, m_fMaxHorizontalEndRadian = 0.f;
    float m_fMinVerticalEndRadian = 0.f, m_fMaxVerticalEndRadian = 0.f;
    float m_vGravity[3] = {};             // the shader's u_Gravity
    float m_vMinStartColor[4] = {};
    float m_vMaxStartColor[4] = {};
    float m_vMinEndColor[4] = {};
    float m_vMaxEndColor[4] = {};
    float m_vPositionVariance[3] = {};    // emission spread x, y, z

    // The settings held by the first kByteSize bytes of data (the caller has checked
    // that they are there).
    static JCParticleSetting2D fromBytes(const char* data);
};

static_assert(sizeof(JCParticleSetting2D) == JCParticleSetting2D::kByteSize,
              "the settings are copied byte for byte from the command record");

}  // namespace omsa
