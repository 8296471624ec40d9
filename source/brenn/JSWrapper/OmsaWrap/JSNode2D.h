#pragma once
// The native half of the script class "brennNode2D": a handle for one 2D display node of
// the render side. Construction takes a fresh render object id and asks the public
// dispatcher to create the node's dispatcher under it, after everything the script wrote
// before; the script then encodes the node's own commands (size, position, children,
// style, ...) into its shared command area, addressed to that id. Three methods make the
// node the renderer's root, FPS or loading-view node. When the script engine collects
// the handle, the delete goes into the delete buffer, so the node's commands of that
// frame still find it. Script thread only.
#include <cstdint>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class JSNode2D : public JsObjBase, public JSObjNode {
public:
    // The memory survey's name and size of the class, also reported to the script engine.
    static constexpr const char* kSurveyName = "sprite2D";
    static constexpr int kSurveySize = 1024;

    // Takes the next render object id and writes [0, 7, id] after whatever the script
    // has put into its shared area.
    JSNode2D();
    // Writes [0, 8, id] to the delete buffer, which follows everything else of the frame.
    ~JSNode2D() override;

    // Exports the script class "brennNode2D" into the thread's script context.
    static void exportJS();

    // "brennID": the render object id; 0 when no script runtime gave one.
    int getID() const { return m_nID; }
    // Each writes [0, 15 | 18 | 19, id] after whatever the script has put into its
    // shared area.
    void setRootNode();
    void setFPSNode();
    void setLoadingViewNode();

    static const JSClassInfo JSCLSINFO;

private:
    int32_t m_nID = 0;
};

}  // namespace omsa
