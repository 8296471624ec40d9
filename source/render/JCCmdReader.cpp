/*
 * Failure exits of the record check: both log and return false, but only dropRest moves the read
 * position.
 */
#include "render/JCCmdReader.h"

#include "common/util/Log.h"

namespace omsa {

bool JCCmdReader::dropRest(JCMemClass& stream, const JCCmdStream& kind, int cmd, const char* why) {
    LOGE("%s malformed %s command %d: %s; the rest of the buffer is dropped", kind.m_sWho, kind.m_sKind, cmd, why);
    // With no bytes left, the next take returns false before it parses or logs anything.
    stream.m_nReadPos = stream.m_nDataSize;
    return false;
}

bool JCCmdReader::unknown(const JCCmdStream& kind, uint32_t cmd) {
    LOGE("%s Wrong %scommand number!,cmd=%d%s", kind.m_sWho, kind.m_sUnknownKind, static_cast<int>(cmd),
         kind.m_sUnknownTail);
    return false;
}

}  // namespace omsa
