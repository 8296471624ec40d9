#pragma once
// The dispatcher of one 2D particle template: it owns the template and runs the
// template's command records, which the script writes addressed to the template's id.
//
// Records (offsets from the command word; i int32):
//   0 setSetting: i byte count L, L bytes (padded to 4 in an aligned stream) (8 + L);
//     the first 216 bytes are the settings
//   1 setImage: i image id (8)      2 play (4)      3 stop (4)
// Settings shorter than 216 bytes, or asking for a ring of no particles or of more than
// 16-bit indices reach, are refused with an error line and the old settings stay. A
// record that runs past the end of its buffer, or a negative count, ends the dispatch of
// that buffer with an error line. Render thread only.
#include <cstdint>
#include <memory>

#include "render/JCICmdDispatch.h"

namespace omsa {

class JCParticleTemplate2D;

class JCParticleTemplate2DCmdDispath : public JCICmdDispatch {
public:
    static constexpr int kCmdCount = 4;

    explicit JCParticleTemplate2DCmdDispath(int id);
    ~JCParticleTemplate2DCmdDispath() override;

    bool restartJSThread() override { return true; }
    bool dispatchRenderCmd(JCMemClass& stream, int frame) override;
    bool dispatchRenderCmdWhenLostedDevice(JCMemClass& stream, int frame) override {
        return dispatchRenderCmd(stream, frame);
    }

    JCParticleTemplate2D* getTemplate() const { return m_pTemplate.get(); }

private:
    using Handler = void (JCParticleTemplate2DCmdDispath::*)(JCMemClass&);
    static const Handler s_vProcFunctions[kCmdCount];

    // Logs why and drops the rest of the buffer.
    void malformed(JCMemClass& stream, int cmd, const char* why);

    void _rendercmd_setSetting(JCMemClass& s);
    void _rendercmd_setImage(JCMemClass& s);
    void _rendercmd_play(JCMemClass& s);
    void _rendercmd_stop(JCMemClass& s);

    std::unique_ptr<JCParticleTemplate2D> m_pTemplate;
};

}  // namespace omsa
