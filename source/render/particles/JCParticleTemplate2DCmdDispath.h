#pragma once
// The dispatcher of one 2D particle template: it owns the template and runs the
// template's command records, which the script writes addressed to the template's id.
//
// Its records are listed in render/particles/JCParticleTemplate2DCmd.h and read as JCCmdReader
// says; the first 216 bytes of setSetting's bytes are the settings. Settings shorter than 216 bytes, or asking for a ring of no particles or of more than
// 16-bit indices reach, are refused with an error line and the old settings stay.
// Render thread only.
#include <cstdint>
#include <memory>

#include "render/JCICmdDispatch.h"
#include "render/particles/JCParticleTemplate2DCmd.h"

namespace omsa {

class JCParticleTemplate2D;

class JCParticleTemplate2DCmdDispath : public JCICmdDispatch {
public:
    explicit JCParticleTemplate2DCmdDispath(int id);
    ~JCParticleTemplate2DCmdDispath() override;

    bool restartJSThread() override { return true; }
    bool dispatchRenderCmd(JCMemClass& stream, int frame) override;
    bool dispatchRenderCmdWhenLostedDevice(JCMemClass& stream, int frame) override {
        return dispatchRenderCmd(stream, frame);
    }

    JCParticleTemplate2D* getTemplate() const { return m_pTemplate.get(); }

private:
    using Handler = void (JCParticleTemplate2DCmdDispath::*)(JCCmdReader&);
    static const Handler s_vProcFunctions[];

#define OMSA_X(id, name, args) void _rendercmd_##name(JCCmdReader& r);
    OMSA_PARTICLE_TEMPLATE2D_CMDS(OMSA_X)
#undef OMSA_X

    std::unique_ptr<JCParticleTemplate2D> m_pTemplate;
};

}  // namespace omsa
