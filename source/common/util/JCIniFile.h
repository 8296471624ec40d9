#pragma once
#include <deque>

namespace omsa {

// A text file of name=value lines, such as the game's config.ini. There are no sections,
// comments or quoting: every line with something on it becomes a pair, in file order.
class JCIniFile {
public:
    // Reads the whole file as text and parses it. The caller deletes the result; null for
    // a null path, a file that cannot be opened or read whole.
    static JCIniFile* loadFile(const char* path);

    // Takes ownership of text (allocated with new[]) and parses it at once; the parse
    // writes into the text.
    JCIniFile(char* text, unsigned long length);
    ~JCIniFile();
    JCIniFile(const JCIniFile&) = delete;
    JCIniFile& operator=(const JCIniFile&) = delete;

    // The value of the first pair whose name equals name exactly (case-sensitive); null
    // when there is no such pair or its value is empty.
    const char* GetValue(const char* name) const;
    // True when at least one pair was read.
    bool IsReady() const { return !m_vPairs.empty(); }

    // The first byte above the space.
    static char* _TrimLeft(char* text);
    // Cuts trailing control bytes and spaces off text; returns text.
    static char* _TrimRight(char* text);

    // The longest line the parser accepts is one byte shorter than this.
    static constexpr int kLineBufferSize = 1024;

    struct _Pair_t {
        char* name = nullptr;   // new[] copy
        char* value = nullptr;  // new[] copy, null for an empty value
        int line = 0;           // the line of the file it stands on, from 1
        bool hasEquals = false;  // the line has a "=" after the name
        _Pair_t() = default;
        _Pair_t(const _Pair_t&) = delete;
        _Pair_t& operator=(const _Pair_t&) = delete;
        ~_Pair_t();
    };

    // Hands out the lines of the owned text one at a time.
    struct __BuffCtrl {
        char* m_pBuffer = nullptr;  // owned, new[]
        int m_nLength = 0;
        char* m_pCursor = nullptr;
        int m_nLeft = 0;

        // The number of the line GetLine hands out next, from 1: CR LF, LF and a lone CR
        // each end a line, so a blank line between two counts too.
        int m_nLine = 1;

        void Bind(char* buffer, int length);
        void Reset();
        // Copies the next line, 0-terminated, into dst and skips the line ends after it.
        // False when nothing is left or the line does not fit dst with its terminator.
        bool GetLine(char* dst, int dstLen);
    };

    // Every pair in file order, with its line.
    const std::deque<_Pair_t*>& pairs() const { return m_vPairs; }
    // The first pair of that name; null when there is none.
    const _Pair_t* FindPair(const char* name) const;
    // The line that ended the reading because it is too long (the lines after it are not
    // read); 0 when the whole text was read.
    int LongLine() const { return m_nLongLine; }

private:
    void __Parse();

    __BuffCtrl m_kBuffer;
    std::deque<_Pair_t*> m_vPairs;
    int m_nLongLine = 0;
};

}  // namespace omsa
