/*
 * Runs one particle template command per call, taken from the stream's read position.
 * dispatchRenderCmd checks the command word and the record's fixed part, then calls the handler
 * from a table. The handler reads its arguments, moves the read position past the record and
 * changes the owned template. A malformed record moves the position to the end of the data
 * instead.
 */
#include "render/JCParticleTemplate2DCmdDispath.h"

#include "common/JCMemClass.h"
#include "common/util/Log.h"
#include "render/JCParticleSetting2D.h"
#include "render/JCParticleTemplate2D.h"

namespace omsa {

namespace {
// The bytes each record has before its variable part, command word included.
constexpr uint32_t kFixedSize[JCParticleTemplate2DCmdDispath::kCmdCount] = {8, 8, 4, 4};
}  // namespace

// Indexed by command number, so the order must match kFixedSize and the record list in the header.
const JCParticleTemplate2DCmdDispath::Handler
    JCParticleTemplate2DCmdDispath::s_vProcFunctions[kCmdCount] = {
        &JCParticleTemplate2DCmdDispath::_rendercmd_setSetting,
        &JCParticleTemplate2DCmdDispath::_rendercmd_setImage,
        &JCParticleTemplate2DCmdDispath::_rendercmd_play,
        &JCParticleTemplate2DCmdDispath::_rendercmd_stop,
};

JCParticleTemplate2DCmdDispath::JCParticleTemplate2DCmdDispath(int id)
    : m_pTemplate(std::make_unique<JCParticleTemplate2D>(id)) {}

// Defined here because the unique_ptr needs the complete template type to delete it, and the
// header only declares that type.
JCParticleTemplate2DCmdDispath::~JCParticleTemplate2DCmdDispath() = default;

bool JCParticleTemplate2DCmdDispath::dispatchRenderCmd(JCMemClass& stream, int) {
    if (stream.m_pBuffer == nullptr || stream.m_nReadPos >= stream.m_nDataSize) return true;
    if (!cmdRecordFits(stream, 4)) {
        malformed(stream, -1, "a partial command word");
        return true;
    }
    const uint32_t cmd = cmdRead<uint32_t>(stream, 0);
    // Read as unsigned, so a negative word such as -1 becomes a huge number and this one
    // comparison refuses it too.
    if (cmd >= static_cast<uint32_t>(kCmdCount)) {
        LOGE("JCParticleTemplate2DCmdDispath::dispatchRenderCmd Wrong command number!,cmd=%d", static_cast<int>(cmd));
        return true;
    }
    // Handlers rely on this check and read their fixed fields without testing again.
    if (!cmdRecordFits(stream, kFixedSize[cmd])) {
        malformed(stream, static_cast<int>(cmd), "the record runs past the end of the buffer");
        return true;
    }
    (this->*s_vProcFunctions[cmd])(stream);
    return true;
}

void JCParticleTemplate2DCmdDispath::malformed(JCMemClass& stream, int cmd, const char* why) {
    LOGE("JCParticleTemplate2DCmdDispath::dispatchRenderCmd malformed command %d of template %d: %s; the rest of the "
         "buffer is dropped",
         cmd, m_pTemplate->m_nID, why);
    // The next call on this buffer sees no data left and returns at once.
    stream.m_nReadPos = stream.m_nDataSize;
}

void JCParticleTemplate2DCmdDispath::_rendercmd_setSetting(JCMemClass& s) {
    const int32_t length = cmdRead<int32_t>(s, 4);
    if (length < 0) {
        malformed(s, 0, "a negative byte count");
        return;
    }
    // The negative test comes first, since the cast would turn -1 into about four billion. In an
    // aligned stream 218 bytes are padded to 220, making a record of 228.
    const uint64_t size = 8ull + cmdPaddedSize(s, static_cast<uint32_t>(length));
    if (!cmdRecordFits(s, size)) {
        malformed(s, 0, "the settings run past the end of the buffer");
        return;
    }
    // Taken before the read position moves, as the address is relative to it.
    const char* bytes = s.m_pBuffer + s.m_nReadPos + 8;
    // The record is consumed before its length is judged, so refused settings still leave the
    // stream at the next record.
    s.m_nReadPos += static_cast<uint32_t>(size);
    // Compares the unpadded count: 214 bytes padded to 216 are still refused.
    if (length < JCParticleSetting2D::kByteSize) {
        LOGE("JCParticleTemplate2DCmdDispath::_rendercmd_setSetting refused %d bytes of settings for template %d: "
             "they take %d",
             length, m_pTemplate->m_nID, JCParticleSetting2D::kByteSize);
        return;
    }
    m_pTemplate->initSetting(JCParticleSetting2D::fromBytes(bytes));
}

void JCParticleTemplate2DCmdDispath::_rendercmd_setImage(JCMemClass& s) {
    // Read before the position moves, because the offset counts from the command word.
    const int32_t id = cmdRead<int32_t>(s, 4);
    s.m_nReadPos += 8;
    m_pTemplate->setImageID(id);
}

void JCParticleTemplate2DCmdDispath::_rendercmd_play(JCMemClass& s) {
    s.m_nReadPos += 4;
    m_pTemplate->setPlaying(true);
}

void JCParticleTemplate2DCmdDispath::_rendercmd_stop(JCMemClass& s) {
    s.m_nReadPos += 4;
    m_pTemplate->setPlaying(false);
}

}  // namespace omsa
