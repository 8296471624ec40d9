/*
 * Takes command records from a stream and runs each through a table of member functions on the one
 * template it owns. Play, stop and image records only set a value, which the template's next loop
 * or draw picks up; a settings record rebuilds the ring.
 */
#include "render/particles/JCParticleTemplate2DCmdDispath.h"

#include "common/JCMemClass.h"
#include "common/util/Log.h"
#include "render/particles/JCParticleSetting2D.h"
#include "render/particles/JCParticleTemplate2D.h"

namespace omsa {

// The table expands the same list as the command enum, so a command id is also its index here.
const JCParticleTemplate2DCmdDispath::Handler JCParticleTemplate2DCmdDispath::s_vProcFunctions[] = {
#define OMSA_X(id, name, args) &JCParticleTemplate2DCmdDispath::_rendercmd_##name,
    OMSA_PARTICLE_TEMPLATE2D_CMDS(OMSA_X)
#undef OMSA_X
};

JCParticleTemplate2DCmdDispath::JCParticleTemplate2DCmdDispath(int id)
    : m_pTemplate(std::make_unique<JCParticleTemplate2D>(id)) {}

JCParticleTemplate2DCmdDispath::~JCParticleTemplate2DCmdDispath() = default;

bool JCParticleTemplate2DCmdDispath::dispatchRenderCmd(JCMemClass& stream, int) {
    JCCmdReader r;
    // A record that take does not deliver runs no handler, and the stream still reports success.
    if (JCCmdReader::take(stream, kParticleTemplate2DStream, r)) (this->*s_vProcFunctions[r.cmd()])(r);
    return true;
}

void JCParticleTemplate2DCmdDispath::_rendercmd_setSetting(JCCmdReader& r) {
    const JCCmdBytes bytes = r.bytes();
    const int32_t length = static_cast<int32_t>(bytes.m_nSize);
    // This must precede fromBytes, which copies the full record size without looking at the
    // length.
    if (length < JCParticleSetting2D::kByteSize) {
        LOGE("JCParticleTemplate2DCmdDispath::_rendercmd_setSetting refused %d bytes of settings for template %d: "
             "they take %d",
             length, m_pTemplate->m_nID, JCParticleSetting2D::kByteSize);
        return;
    }
    m_pTemplate->initSetting(JCParticleSetting2D::fromBytes(bytes.m_pData));
}

void JCParticleTemplate2DCmdDispath::_rendercmd_setImage(JCCmdReader& r) { m_pTemplate->setImageID(r.i()); }
void JCParticleTemplate2DCmdDispath::_rendercmd_play(JCCmdReader&) { m_pTemplate->setPlaying(true); }
void JCParticleTemplate2DCmdDispath::_rendercmd_stop(JCCmdReader&) { m_pTemplate->setPlaying(false); }

}  // namespace omsa
