#pragma once
// A block of bytes with a size and a MIME type: the base of the script's "File". It has
// no script class of its own. Script thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

namespace omsa {

class JsBlob : public JsObjBase, public JSObjNode {
public:
    JsBlob();
    ~JsBlob() override;

    // Releases the block and sets the size to 0; then, for n above 0, makes a new block
    // of n bytes (not cleared) and sets the size to n.
    void Allocate(int64_t n);
    // Stores the text with A to Z lowered; a null or empty text leaves no type.
    void SetType(const char* type);
    // Releases the block; the size becomes 0.
    void close();
    // Always null: blobs are not cut.
    JSValueRef slice(int start, int end);

    // The byte count of the loaded data (0 before a load).
    int64_t getSize() const { return m_nSize; }
    void setSize(int64_t n) { m_nSize = n; }
    char* getData() const { return m_pData.get(); }
    // The type, "" when there is none.
    const char* getType() const { return m_sType ? m_sType->c_str() : ""; }

    static const JSClassInfo JSCLSINFO;

private:
    std::unique_ptr<char[]> m_pData;
    int64_t m_nSize = 0;
    std::unique_ptr<std::string> m_sType;
};

}  // namespace omsa
