#pragma once
// The particle template stream: the records of one 2D particle template, written with
// the template's id as dispatcher id (argument syntax in render/JCCmdReader.h).
#include <cstdint>

#include "render/JCCmdReader.h"

// X(id, name, args)
#define OMSA_PARTICLE_TEMPLATE2D_CMDS(X) \
    X(0, setSetting, "b:settings")       \
    X(1, setImage, "i:image")            \
    X(2, play, "")                       \
    X(3, stop, "")

namespace omsa {

enum class JCParticleTemplate2DCmd : int32_t {
#define OMSA_X(id, name, args) name = id,
    OMSA_PARTICLE_TEMPLATE2D_CMDS(OMSA_X)
#undef OMSA_X
};

inline constexpr JCCmdInfo kParticleTemplate2DCmds[] = {OMSA_PARTICLE_TEMPLATE2D_CMDS(OMSA_CMD_INFO)};
static_assert(cmdIdsInOrder(kParticleTemplate2DCmds));

inline constexpr JCCmdStream kParticleTemplate2DStream{"particle template",
                                                       "JCParticleTemplate2DCmdDispath::dispatchRenderCmd",
                                                       "particle template",
                                                       "",
                                                       kParticleTemplate2DCmds,
                                                       sizeof kParticleTemplate2DCmds /
                                                           sizeof kParticleTemplate2DCmds[0]};

}  // namespace omsa
