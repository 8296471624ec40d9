#pragma once
// A set of shader options: a 64-bit mask whose bits stand for define names registered
// process-wide (the script registers them through the public dispatcher), turned into
// the define lines "#define NAME\n" that go in front of a program's sources.
// Render thread only, like the registry.
#include <cstdint>
#include <map>
#include <string>

namespace omsa {

// k when value is 2^k with 1 <= k <= 31; 0 for every other value (1, 0, a value that is
// no power of two, or one above 2^31).
int mylog2(int64_t value);

class JCShaderDefine {
public:
    // Stores name under value (replacing an earlier name) and raises s_nMaxLen to the
    // value's bit index when that is larger.
    static void registShaderDefine(const char* name, int64_t value);
    // Empties the registry.
    static void destory();

    // Sets bits when at least one of them is missing from the mask.
    void addShaderDefine(int64_t bits);
    // Clears bits only when every one of them is set; otherwise nothing changes.
    void removeShaderDefine(int64_t bits);
    void appendShaderDefine(const JCShaderDefine& other);
    // Rebuilds the define text when the mask changed: one line for each set bit from
    // bit 0 up to s_nMaxLen that has a name, in ascending bit order.
    void calcShaderDefineValue();

    std::string m_sDefineValue;
    int64_t m_nValue = 0;
    uint8_t m_bDirty = 0;

    static std::map<int64_t, std::string> s_vDefineValues;
    static int32_t s_nMaxLen;
};

}  // namespace omsa
