#pragma once
// The processes of the machine as /proc lists them, and whether each carries the web
// engine's mark in its environment (ProcessReaper.h): read by the engine's reaper, which
// ends the marked ones, and by the engine's memory watch, which bounds them. The C
// library alone: the reaper is built from it too.
#include <sys/types.h>

#include <cstddef>

namespace oskit::web {

class ProcessTable {
public:
    // What a process's environment says of the mark.
    enum class Mark {
        None,     // it carries no such mark, or it cannot be read (a process not ours to read, gone)
        Carried,  // it carries the mark
        Ending,   // its environment and memory have gone, as they go while it ends: it may have carried it
    };

    ProcessTable();
    ~ProcessTable();
    ProcessTable(const ProcessTable&) = delete;
    ProcessTable& operator=(const ProcessTable&) = delete;

    // The next process listed, from the first; 0 past the last.
    pid_t next();

    // What the environment of process pid says of mark, an entry "NAME=VALUE" of length
    // characters. A kernel thread, which has no environment, carries none.
    static Mark markOf(pid_t pid, const char* mark, size_t length);

private:
    int m_nProc = -1;
    alignas(8) char m_aEntries[8192];
    long m_nRead = 0;  // bytes of entries read
    long m_nAt = 0;    // the next entry's offset
};

}  // namespace oskit::web
