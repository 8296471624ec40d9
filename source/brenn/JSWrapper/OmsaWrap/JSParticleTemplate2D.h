#pragma once
// The native half of the script class "_brennParticleTemplate2D": a handle for one 2D
// particle template on the render side. Construction takes a fresh render-object id and
// asks the public dispatcher to create the template's dispatcher under it (command 20),
// after everything the script wrote before; the script then addresses the template's
// own commands to that id. When the script engine collects the handle, the delete
// (command 21) goes into the delete buffer, so the template's commands of that frame
// still run before it. Script thread only.
#include <cstdint>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class JSParticleTemplate2D : public JsObjBase, public JSObjNode {
public:
    // The memory survey's name and size of the class, also reported to the script engine.
    static constexpr const char* kSurveyName = "particleTemplate2D";
    static constexpr int kSurveySize = 20480;

    JSParticleTemplate2D();
    ~JSParticleTemplate2D() override;

    // Exports the script class "_brennParticleTemplate2D" into the thread's script context.
    static void exportJS();

    // "brennID": the render-object id; 0 when no script runtime gave one.
    int getID() const { return m_nID; }

    static const JSClassInfo JSCLSINFO;

private:
    int32_t m_nID = 0;
};

}  // namespace omsa
