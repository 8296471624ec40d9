#pragma once
// The native half of the script class "ArrayBufferRef": a handle to a vertex or index
// buffer the script uploaded by id to the renderer's buffer store. The script sets "id"
// to the id it uploaded under; finalising the handle deletes that buffer (a delete
// record for whatever id it holds, 0 when never set). Script thread only.
#include <cstdint>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class JSArrayBufferRef : public JsObjBase, public JSObjNode {
public:
    JSArrayBufferRef();
    // Appends the deleteVetexBuffer record to the runtime's delete buffer.
    ~JSArrayBufferRef() override;

    // Exports the script class "ArrayBufferRef" into the thread's script context.
    static void exportJS();

    int getID() { return m_nID; }
    void setID(int id) { m_nID = id; }

    static const JSClassInfo JSCLSINFO;

private:
    int32_t m_nID = 0;
};

}  // namespace omsa
