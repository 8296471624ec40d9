#pragma once
// The first base of every script-visible class of the engine.
#include "brenn/JSWrapper/JSInterface/JSC/JSObjBaseJSC.h"

namespace omsa {

class JsObjBase : public JSObjBaseJSC {
public:
    ~JsObjBase() override = default;
};

}  // namespace omsa
