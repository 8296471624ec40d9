#pragma once
// The SDK's log line, as the system log takes it: always written (the engine's debug
// level does not filter it), through the process's log sink. Never pass a password, a
// token, a sign or a request body: log names and lengths instead.
#include "common/util/Log.h"

#define SDKLOG(...) ::omsa::logFormat(::omsa::LogLevel::Info, false, __VA_ARGS__)
