#pragma once
// A 2D particle emitter drawn on the GPU: a ring of particles, each four vertices of 29
// floats, written once when the particle is born. Motion, colour, size and rotation over
// its life are the particle shader's work, from the start values in the vertices and
// the template's current time, duration, end velocity and gravity.
//
// The ring: particles first active .. first free - 1 live (the range wraps at the
// ring's end); first new marks those born since the last drawn frame; first retired ..
// first active - 1 died but may still be read by the GPU, and are reused only three
// drawn frames after they died. The template advances one frame each time a canvas
// draws it (loop); it emits one particle per drawn frame while playing, from the second
// drawn frame on. Render thread only.
#include <cstdint>
#include <memory>

#include "render/particles/JCParticleData2D.h"
#include "render/particles/JCParticleSetting2D.h"

namespace omsa {

// What the particle shader reads from the canvas's values for one draw.
struct JCParticleDrawValues {
    float m_fCurrentTime = 0.f;
    float m_fDuration = 0.f;
    float m_fEndVelocity = 0.f;
    float m_vGravity[3] = {};
};

class JCParticleTemplate2D {
public:
    static constexpr int kFloatsPerVertex = 29;
    static constexpr int kVerticesPerParticle = 4;
    static constexpr int kIndicesPerParticle = 6;
    // The float of a vertex that holds the particle's time.
    static constexpr int kTimeFloat = 28;
    // Indices are 16 bits: a ring larger than this cannot be indexed.
    static constexpr int kMaxParticles = 16384;
    static constexpr int kDefaultShaderId = 1024;
    static constexpr float kEmissionInterval = 0.016666668f;
    // A retired particle's slot is reused only after this many more drawn frames.
    static constexpr float kFramesBeforeReuse = 3.f;

    explicit JCParticleTemplate2D(int id);
    ~JCParticleTemplate2D();
    JCParticleTemplate2D(const JCParticleTemplate2D&) = delete;
    JCParticleTemplate2D& operator=(const JCParticleTemplate2D&) = delete;

    // Takes new settings and builds the ring for them, empty, with unit texture
    // coordinates. Settings whose ring size is not 1 to kMaxParticles are refused (false,
    // with an error line) and the template keeps what it had.
    bool initSetting(const JCParticleSetting2D& settings);
    // The index array: 4j, 4j + 1, 4j + 2, 4j, 4j + 2, 4j + 3 for particle j.
    void loadContent();
    // A zero vertex array with each particle's corners and texture frame: a random frame
    // row per particle, never above the row of the particle before.
    void initialize();

    // One drawn frame: texture coordinates into uvRect (umin, vmin, umax, vmax), one
    // emission step at (x, y) while playing, then ageing, retirement and freeing. Does
    // nothing without settings.
    void loop(float x, float y, const float uvRect[4]);
    // Maps every vertex's texture coordinates from the stored rectangle into uvRect.
    void rebuildUV(const float uvRect[4]);
    void advanceTime(float dt, float x, float y);
    void emit(float x, float y);
    // Writes a particle into slot first free; a full ring drops it.
    void addParticleArray(const float position[3], const float velocity[3]);
    // Ages the ring by ms milliseconds, retiring and freeing what is due.
    void update(int ms);

    void setImageID(int id) { m_nImageID = id; }
    void setPlaying(bool on) { m_bPlaying = on; }

    bool hasSettings() const { return m_pSetting != nullptr; }
    const JCParticleSetting2D* getSetting() const { return m_pSetting.get(); }
    // Whether any particle lives.
    bool hasLiving() const { return m_nFirstActiveElement != m_nFirstFreeElement; }
    // The particles the vertex and index arrays hold (0 without settings).
    int getCapacity() const { return m_nCapacity; }
    const float* getVertices() const { return m_pVertices.get(); }
    const uint16_t* getIndices() const { return m_pIndices.get(); }
    JCParticleDrawValues getDrawValues() const;

    const int m_nID;
    int32_t m_nFloatCountPerVertex = kFloatsPerVertex;
    int32_t m_nShaderID = kDefaultShaderId;
    int32_t m_nImageID = -1;
    int32_t m_nFirstActiveElement = 0;
    int32_t m_nFirstNewElement = 0;
    int32_t m_nFirstFreeElement = 0;
    int32_t m_nFirstRetiredElement = 0;
    int32_t m_nDrawCounter = 0;
    float m_fCurrentTime = 0.f;
    // The range the corner texture coordinates are mapped to now.
    float m_vUVRect[4] = {0.f, 0.f, 1.f, 1.f};
    float m_fEmissionTimeLeft;
    float m_fEmissionInterval = kEmissionInterval;
    float m_fEmissionAccumulator = 0.f;
    bool m_bPlaying = false;

private:
    // The time float of slot's first vertex.
    float& slotTime(int slot) {
        return m_pVertices[static_cast<size_t>(slot) * kVerticesPerParticle * kFloatsPerVertex + kTimeFloat];
    }
    int next(int slot) const { return slot + 1 == m_nCapacity ? 0 : slot + 1; }
    void retire();
    void freeRetired();

    int32_t m_nCapacity = 0;
    std::unique_ptr<float[]> m_pVertices;
    std::unique_ptr<uint16_t[]> m_pIndices;
    JCParticleData2D m_kParticleData;
    std::unique_ptr<JCParticleSetting2D> m_pSetting;
};

}  // namespace omsa
