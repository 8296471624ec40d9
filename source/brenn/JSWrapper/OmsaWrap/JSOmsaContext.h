#pragma once
// The native half of the script class "context": one per 2D canvas the script makes.
// It takes the canvas's render object id, creates and deletes the canvas's dispatcher on
// the render side through public records, and passes the canvas's read-back results to
// the script's callbacks. The script encodes every drawing record of the canvas itself,
// into its shared command area, addressed with brennID; nothing per draw crosses into
// native code. Script thread only.
#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <map>
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjHandleJSC.h"

namespace omsa {

class JSOmsaContext : public JsObjBase, public JSObjNode {
public:
    // The bytes each context reports as external memory and to the memory survey.
    static constexpr int kMemorySize = 6144;
    static constexpr const char* kSurveyName = "context2D";

    // Takes the next render object id and writes [0, 3, id] after whatever the script
    // has put into its shared area.
    JSOmsaContext();
    // Writes [0, 4, id] to the delete buffer, which follows everything else of the frame.
    ~JSOmsaContext() override;

    static void exportJS();

    // ---- Script members ----
    int getID() const { return m_nID; }
    // Writes [0, 10, id, width, height] after whatever the script has put into its
    // shared area.
    void setSize(int width, int height);
    void setGetPixelsCallback(JSValueRef fn) { m_kGetPixelsHandle.set(0, this, fn); }
    void setToBase64Callback(JSValueRef fn) { m_kToBase64Handle.set(1, this, fn); }

    // ---- Read-back results, on the script thread ----
    // Calls the getPixels callback with (a copy of the bytes in a new ArrayBuffer,
    // width, height); nothing without a callback.
    void onGetPixelsCallbackCallJS(const unsigned char* pixels, int byteLength, int width, int height);
    void onToBase64CallbackCallJS(const char* text);
    // Route a result to the live context of id; a result for a context that is gone
    // calls nothing. False then.
    static bool deliverPixels(int id, const unsigned char* pixels, int byteLength, int width, int height);
    static bool deliverBase64(int id, const char* text);

    int m_nWidth = 0;
    int m_nHeight = 0;

    // The live contexts by id, to route results to.
    static std::map<int, JSOmsaContext*> m_sMapContexts;
    static const JSClassInfo JSCLSINFO;

private:
    int32_t m_nID = 0;
    JsObjHandleJSC m_kGetPixelsHandle;
    JsObjHandleJSC m_kToBase64Handle;
};

}  // namespace omsa
