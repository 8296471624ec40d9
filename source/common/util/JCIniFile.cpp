/*
 * Loads a text file whole and turns its lines into name and value pairs. loadFile passes the
 * buffer to the constructor, which binds it to the line reader and parses at once. __Parse takes
 * each line from GetLine into a stack buffer, trims and splits it there, and stores copies, so
 * pairs do not point into the text. Lookups scan from the front, so the first of several equal
 * names wins.
 */
#include "common/util/JCIniFile.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace omsa {

namespace {

// Control bytes and the space; bytes of 0x80 and above are text.
bool isBlank(char c) {
    const auto b = static_cast<unsigned char>(c);
    // Zero is excluded so that _TrimLeft stops at the terminator.
    return b >= 0x01 && b <= 0x20;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

char* copyText(const char* text) {
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

}  // namespace

JCIniFile::_Pair_t::~_Pair_t() {
    delete[] name;
    delete[] value;
}

void JCIniFile::__BuffCtrl::Bind(char* buffer, int length) {
    m_pBuffer = buffer;
    m_nLength = length;
    Reset();
}

void JCIniFile::__BuffCtrl::Reset() {
    m_pCursor = m_pBuffer;
    m_nLeft = m_nLength;
    m_nLine = 1;
}

bool JCIniFile::__BuffCtrl::GetLine(char* dst, int dstLen) {
    if (m_pBuffer == nullptr || m_nLeft <= 0) return false;
    int n = 0;
    while (n < m_nLeft && !isLineEnd(m_pCursor[n])) ++n;
    // Nothing has been consumed at this point, so m_nLeft stays above 0, and that is how __Parse
    // tells a line that is too long from the end of the text.
    if (n >= dstLen) return false;
    std::memcpy(dst, m_pCursor, static_cast<size_t>(n));
    dst[n] = 0;
    for (; n < m_nLeft && isLineEnd(m_pCursor[n]); ++n) {
        const bool crBeforeLf = m_pCursor[n] == '\r' && n + 1 < m_nLeft && m_pCursor[n + 1] == '\n';
        if (!crBeforeLf) ++m_nLine;
    }
    m_pCursor += n;
    m_nLeft -= n;
    return true;
}

char* JCIniFile::_TrimLeft(char* text) {
    while (isBlank(*text)) ++text;
    return text;
}

char* JCIniFile::_TrimRight(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && isBlank(text[n - 1])) text[--n] = 0;
    return text;
}

JCIniFile* JCIniFile::loadFile(const char* path) {
    if (path == nullptr) return nullptr;
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return nullptr;
    // The size comes from the file's status: a directory opens too, but is no text.
    struct stat info {};
    // The size limit keeps the length within the line reader's int.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size >= INT_MAX) {
        std::fclose(file);
        return nullptr;
    }
    const auto size = static_cast<size_t>(info.st_size);
    char* text = new char[size + 1];
    const size_t got = std::fread(text, 1, size, file);
    std::fclose(file);
    if (got != size) {
        delete[] text;
        return nullptr;
    }
    text[size] = 0;
    return new JCIniFile(text, size);
}

JCIniFile::JCIniFile(char* text, unsigned long length) {
    m_kBuffer.Bind(text, length > INT_MAX ? INT_MAX : static_cast<int>(length));
    __Parse();
}

JCIniFile::~JCIniFile() {
    for (_Pair_t* pair : m_vPairs) delete pair;
    m_vPairs.clear();
    delete[] m_kBuffer.m_pBuffer;
    m_kBuffer.m_pBuffer = nullptr;
}

void JCIniFile::__Parse() {
    char line[kLineBufferSize];
    m_kBuffer.Reset();
    // The number is taken before GetLine runs, because that call already moves m_nLine on to the
    // following line.
    for (int number = m_kBuffer.m_nLine; m_kBuffer.GetLine(line, sizeof line); number = m_kBuffer.m_nLine) {
        char* name = _TrimLeft(line);
        while (*name == '=') ++name;
        // Blank lines and lines of nothing but "=" end here; "==a=b" has lost its leading signs
        // and goes on as "a=b".
        if (*name == 0) continue;
        char* value = std::strchr(name, '=');
        // Only the first "=" splits, so "a = b=c" becomes name "a" and value "b=c".
        if (value != nullptr) {
            *value++ = 0;
            value = _TrimLeft(_TrimRight(value));
        }
        _TrimRight(name);
        auto* pair = new _Pair_t;
        pair->name = copyText(name);
        // Both "a=" and "a" leave the value null; hasEquals tells them apart.
        if (value != nullptr && *value != 0) pair->value = copyText(value);
        pair->line = number;
        pair->hasEquals = value != nullptr;
        m_vPairs.push_back(pair);
    }
    if (m_kBuffer.m_nLeft > 0) m_nLongLine = m_kBuffer.m_nLine;
}

const char* JCIniFile::GetValue(const char* name) const {
    const _Pair_t* pair = FindPair(name);
    return pair != nullptr ? pair->value : nullptr;
}

const JCIniFile::_Pair_t* JCIniFile::FindPair(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const _Pair_t* pair : m_vPairs) {
        if (std::strcmp(pair->name, name) == 0) return pair;
    }
    return nullptr;
}

}  // namespace omsa
