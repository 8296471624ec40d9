#pragma once
// The pool of UTF-8 conversion buffers. Script strings handed to native code are written
// into pooled buffers, which are reused from call to call so that a call allocates nothing
// for its string arguments in the steady state. Script thread only; no lock.
//
// A native call takes entries from the pool while it converts its arguments and gives
// them back when it returns (JsStrBuffScope). Giving back restores the index that was
// current when the call began, so a call made while another one converts its arguments
// (a string conversion that runs script that calls native code again) never hands out
// the outer call's buffers.
#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace omsa {

class JsStrBuff {
public:
    // Hands out the entry at curIdx (appending an empty one when needed) and advances.
    static JsStrBuff& getAData();

    // capacity + 1 bytes, null until first used.
    std::unique_ptr<char[]> m_pData;
    // The size the conversion that last allocated the array needed.
    int m_nCapacity = 0;

    static std::vector<JsStrBuff> jsstrbuffs;
    static int curIdx;
};

// UTF-8 of count UTF-16 units, a surrogate without its pair as U+FFFD (three bytes);
// the byte count. With out null only the count; else out takes that many bytes.
size_t utf16ToUtf8(const JSChar* units, size_t count, char* out);

// The value's string form as NUL-terminated UTF-8 in a pooled buffer; null for a null
// value or when the string conversion raises an exception (which is discarded). Every
// character is kept: a lone surrogate becomes U+FFFD (a U+0000 stays, ending the C text
// early for callers that take no length).
char* JsCharToC(JSValueRef value);
// The same for a JavaScriptCore string; null for a null string. length, when given,
// receives the byte count without the terminator.
char* JsCharToC(JSStringRef str, size_t* length = nullptr);
// Rewinds the pool: every buffer handed out so far may be overwritten.
void resetJsStrBuf();

// Marks the pool position on construction and rewinds to it on destruction.
class JsStrBuffScope {
public:
    JsStrBuffScope() : m_nSavedIdx(JsStrBuff::curIdx) {}
    ~JsStrBuffScope() { JsStrBuff::curIdx = m_nSavedIdx; }
    JsStrBuffScope(const JsStrBuffScope&) = delete;
    JsStrBuffScope& operator=(const JsStrBuffScope&) = delete;

private:
    int m_nSavedIdx;
};

}  // namespace omsa
