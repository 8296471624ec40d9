/*
 * Runs a ring of particles whose vertices are written at birth and afterwards only remapped or
 * restamped. initSetting builds the arrays; each loop then fits the texture coordinates, emits,
 * ages the ring and moves the new marker. The four ring indices advance in one direction and wrap:
 * a slot goes from free to live, to retired, and back to free. The clock and the frame counter
 * restart only when no slot still depends on them.
 */
#include "render/particles/JCParticleTemplate2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/util/Log.h"

namespace omsa {

// With infinite time left, subtracting dt changes nothing, so emission does not run out unless the
// field is given a finite value.
JCParticleTemplate2D::JCParticleTemplate2D(int id)
    : m_nID(id), m_fEmissionTimeLeft(std::numeric_limits<float>::infinity()) {}

JCParticleTemplate2D::~JCParticleTemplate2D() = default;

bool JCParticleTemplate2D::initSetting(const JCParticleSetting2D& settings) {
    // The check comes before any change, so a refusal leaves the old ring whole. At the limit,
    // 16384 particles x 4 vertices end at index 65535, the largest a uint16_t holds.
    if (settings.m_nMaxParticles < 1 || settings.m_nMaxParticles > kMaxParticles) {
        LOGE("JCParticleTemplate2D::initSetting refused the settings of template %d: %d particles (1 to %d)", m_nID,
             settings.m_nMaxParticles, kMaxParticles);
        return false;
    }
    // The settings and the capacity must be in place before loadContent and initialize, which size
    // their arrays from them. The image, the playing flag and the emission accumulator carry over.
    m_pSetting = std::make_unique<JCParticleSetting2D>(settings);
    m_nCapacity = settings.m_nMaxParticles;
    // The new ring is empty and its coordinates are the unit square again.
    m_nFirstActiveElement = m_nFirstNewElement = m_nFirstFreeElement = m_nFirstRetiredElement = 0;
    m_nDrawCounter = 0;
    m_fCurrentTime = 0.f;
    m_vUVRect[0] = m_vUVRect[1] = 0.f;
    m_vUVRect[2] = m_vUVRect[3] = 1.f;
    loadContent();
    initialize();
    return true;
}

void JCParticleTemplate2D::loadContent() {
    m_pIndices = std::make_unique<uint16_t[]>(static_cast<size_t>(m_nCapacity) * kIndicesPerParticle);
    uint16_t* out = m_pIndices.get();
    for (int j = 0; j < m_nCapacity; ++j) {
        // Each quad is two triangles sharing the diagonal from b to b + 2.
        const auto b = static_cast<uint16_t>(4 * j);
        *out++ = b;
        *out++ = static_cast<uint16_t>(b + 1);
        *out++ = static_cast<uint16_t>(b + 2);
        *out++ = b;
        *out++ = static_cast<uint16_t>(b + 2);
        *out++ = static_cast<uint16_t>(b + 3);
    }
}

void JCParticleTemplate2D::initialize() {
    const size_t floats = static_cast<size_t>(m_nCapacity) * kVerticesPerParticle * kFloatsPerVertex;
    m_pVertices = std::make_unique<float[]>(floats);
    // The texture holds `frames` rows of height h; each particle shows the row its random
    // value falls in, or the row of the particle before when that is lower down.
    const int frames = m_pSetting->m_nTextureCount > 0 ? m_pSetting->m_nTextureCount : 1;
    const float h = 1.f / static_cast<float>(frames);
    int row = 0;
    for (int j = 0; j < m_nCapacity; ++j) {
        const float r = particleRandom();
        // The row is worked out at once rather than by stepping h at a time: with many
        // rows, stepping would take as many steps, and a tiny h added to a larger row
        // start is lost to rounding and never ends.
        const double fall = std::floor(static_cast<double>(r) * frames);
        // The clamp matters when r comes out as 1, which float rounding of the largest rand()
        // values can give: fall would then be one row past the last.
        const int wanted = static_cast<int>(std::min(fall, static_cast<double>(frames - 1)));
        // Rows only go up along the ring: with 4 frames, draws of 0.3, 0.8 and 0.1 give rows 1, 3
        // and 3.
        row = std::max(row, wanted);
        const float e = static_cast<float>(row) * h;
        const float corners[4][4] = {{-1.f, -1.f, 0.f, e}, {1.f, -1.f, 1.f, e}, {1.f, 1.f, 1.f, e + h},
                                     {-1.f, 1.f, 0.f, e + h}};
        float* v = m_pVertices.get() + static_cast<size_t>(j) * kVerticesPerParticle * kFloatsPerVertex;
        for (const auto& c : corners) {
            std::copy(c, c + 4, v);
            v += kFloatsPerVertex;
        }
    }
}

void JCParticleTemplate2D::rebuildUV(const float uvRect[4]) {
    // An unchanged rectangle costs no pass over the vertices and adds no rounding error to them.
    if (std::equal(uvRect, uvRect + 4, m_vUVRect)) return;
    const float ou = m_vUVRect[0], ov = m_vUVRect[1];
    const float ow = m_vUVRect[2] - ou, oh = m_vUVRect[3] - ov;
    const float nw = uvRect[2] - uvRect[0], nh = uvRect[3] - uvRect[1];
    // A stored rectangle without width or height maps everything to the new corner.
    const size_t vertices = static_cast<size_t>(m_nCapacity) * kVerticesPerParticle;
    for (size_t i = 0; i < vertices; ++i) {
        float* uv = m_pVertices.get() + i * kFloatsPerVertex + 2;
        // The mapping starts from the coordinates as they stand, so m_vUVRect must match what the
        // vertices hold. Going from 0..1 to 0.5..0.75, a u of 0.5 becomes 0.5 + 0.25 x 0.5 / 1 =
        // 0.625.
        uv[0] = uvRect[0] + (ow != 0.f ? nw * (uv[0] - ou) / ow : 0.f);
        uv[1] = uvRect[1] + (oh != 0.f ? nh * (uv[1] - ov) / oh : 0.f);
    }
    std::copy(uvRect, uvRect + 4, m_vUVRect);
}

void JCParticleTemplate2D::loop(float x, float y, const float uvRect[4]) {
    if (m_pSetting == nullptr) return;
    rebuildUV(uvRect);
    if (m_bPlaying) advanceTime(kEmissionInterval, x, y);
    update(16);
    // This follows update because retire stops at the first new particle: one born in this call
    // cannot be retired before it has been drawn.
    m_nFirstNewElement = m_nFirstFreeElement;
    ++m_nDrawCounter;
}

void JCParticleTemplate2D::advanceTime(float dt, float x, float y) {
    m_fEmissionTimeLeft -= dt;
    if (m_fEmissionTimeLeft < 0.f) return;
    m_fEmissionAccumulator += dt;
    // The comparison is strict, so the first step of exactly one interval emits nothing. The
    // second brings the sum to two intervals, emits once and leaves one, and from there each step
    // emits one particle.
    while (m_fEmissionAccumulator > m_fEmissionInterval) {
        m_fEmissionAccumulator -= m_fEmissionInterval;
        emit(x, y);
    }
}

void JCParticleTemplate2D::emit(float x, float y) {
    const float* spread = m_pSetting->m_vPositionVariance;
    float position[3];
    position[0] = x + spread[0] * (2.f * particleRandom() - 1.f);
    position[1] = y + spread[1] * (2.f * particleRandom() - 1.f);
    position[2] = spread[2] * (2.f * particleRandom() - 1.f);
    const float velocity[3] = {0.f, 0.f, 0.f};
    addParticleArray(position, velocity);
}

void JCParticleTemplate2D::addParticleArray(const float position[3], const float velocity[3]) {
    if (m_pSetting == nullptr) return;
    // One slot stays unused, because equal indices already mean an empty range: a ring of 4 holds
    // at most 3 particles. Retired slots count as occupied until freed.
    const int after = next(m_nFirstFreeElement);
    if (after == m_nFirstRetiredElement) return;
    m_kParticleData.initData(*m_pSetting, position, velocity, m_fCurrentTime);
    float* v = m_pVertices.get() + static_cast<size_t>(m_nFirstFreeElement) * kVerticesPerParticle * kFloatsPerVertex;
    for (int corner = 0; corner < kVerticesPerParticle; ++corner) {
        // Floats 0 to 3 keep the corner and texture coordinates from initialize; the 25 start
        // values fill floats 4 to 28, the same in all four vertices.
        m_kParticleData.copyTo(v + 4);
        v += kFloatsPerVertex;
    }
    m_nFirstFreeElement = after;
}

void JCParticleTemplate2D::update(int ms) {
    m_fCurrentTime = static_cast<float>(static_cast<double>(m_fCurrentTime) + ms / 1000.0);
    retire();
    freeRetired();
    // With nothing alive, no birth time is left to compare, so the clock can restart and stay
    // small enough for float precision. The frame counter waits until the retired range is empty
    // too, since those slots hold stamps taken from it.
    if (m_nFirstActiveElement == m_nFirstFreeElement) m_fCurrentTime = 0.f;
    if (m_nFirstRetiredElement == m_nFirstActiveElement) m_nDrawCounter = 0;
}

void JCParticleTemplate2D::retire() {
    const float duration = m_pSetting->m_fDuration;
    while (m_nFirstActiveElement != m_nFirstNewElement) {
        float& time = slotTime(m_nFirstActiveElement);
        // Particles lie in order of birth and share one duration, so the first that is young
        // enough ends the scan.
        if (m_fCurrentTime - time < duration) break;
        // From now on the slot's time counts drawn frames since it died.
        time = static_cast<float>(m_nDrawCounter);
        m_nFirstActiveElement = next(m_nFirstActiveElement);
    }
}

void JCParticleTemplate2D::freeRetired() {
    while (m_nFirstRetiredElement != m_nFirstActiveElement) {
        // A slot stamped 7 is freed once the counter reaches 10. Stamps rise along the ring, so
        // the first one too recent ends the scan.
        if (static_cast<float>(m_nDrawCounter) - slotTime(m_nFirstRetiredElement) < kFramesBeforeReuse) break;
        m_nFirstRetiredElement = next(m_nFirstRetiredElement);
    }
}

// Without settings, the duration, end velocity and gravity stay zero.
JCParticleDrawValues JCParticleTemplate2D::getDrawValues() const {
    JCParticleDrawValues v;
    v.m_fCurrentTime = m_fCurrentTime;
    if (m_pSetting != nullptr) {
        v.m_fDuration = m_pSetting->m_fDuration;
        v.m_fEndVelocity = m_pSetting->m_fEndVelocity;
        std::copy(m_pSetting->m_vGravity, m_pSetting->m_vGravity + 3, v.m_vGravity);
    }
    return v;
}

}  // namespace omsa
