#include "JCSystemConfig.h"

namespace omsa {

std::atomic<int> g_nDebugLevel{3};

}  // namespace omsa
