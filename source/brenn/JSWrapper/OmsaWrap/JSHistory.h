#pragma once
// The native half of the script's global "history": the engine's URL history. Going
// back, forward or to another entry ends the running script and has the main thread
// reload the game at that entry. Without an engine object every member does nothing
// (length 0). Script thread only; one instance per script context.
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class JSHistory : public JsObjBase, public JSObjNode {
public:
    JSHistory();
    ~JSHistory() override = default;

    // Registers the members and binds this object as the global "history".
    void exportJS();

    int getLength();
    void back();
    void forward();
    // n entries forward (negative: back), held within the history.
    void go(int n);
    // Drops the entries after the current one and appends url, unless it equals the
    // entry before.
    void pushHistory(const char* url);

    static const JSClassInfo JSCLSINFO;
};

}  // namespace omsa
