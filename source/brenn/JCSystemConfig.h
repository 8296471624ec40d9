#pragma once
// Process-wide engine settings. For now this holds the debug level; the settings
// record joins it with the configuration object.
#include "util/Log.h"
