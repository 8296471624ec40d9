#pragma once
// The native half of the script class "_brennGraphics": a handle for one retained
// graphics list of the render side. Construction takes a fresh render object id and
// asks the public dispatcher to create the list's dispatcher under it, after everything
// the script wrote before, with the graphics text baseline of that moment; the script
// then encodes the list's drawing commands into its shared command area, addressed to
// that id. When the script engine collects the handle, the delete goes into the delete
// buffer, so the list's commands of that frame still find it. Script thread only.
#include <atomic>
#include <cstdint>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class JSGraphics : public JsObjBase, public JSObjNode {
public:
    // The memory survey's name and size of the class, also reported to the script engine.
    static constexpr const char* kSurveyName = "graphics";
    static constexpr int kSurveySize = 1280;

    // The text baseline type every graphics created from now on takes (1 at start):
    // "brennConfig.setGraphicsTextBaseLine" sets it, text measuring reads it. A list
    // keeps the value it was created with.
    static std::atomic<int32_t>& s_nTextBaseLineType;

    // Takes the next render object id and writes [0, 13, id, text baseline type] after
    // whatever the script has put into its shared area.
    JSGraphics();
    // Writes [0, 14, id] to the delete buffer, which follows everything else of the frame.
    ~JSGraphics() override;

    // Exports the script class "_brennGraphics" into the thread's script context.
    static void exportJS();

    // "brennID": the render object id; 0 when no script runtime gave one.
    int getID() const { return m_nID; }

    static const JSClassInfo JSCLSINFO;

private:
    int32_t m_nID = 0;
};

}  // namespace omsa
