#pragma once
// Whole-file reads and writes. They never throw; failures come back as false or "".
#include <cstdio>
#include <functional>
#include <string>

#include "common/JCBuffer.h"

namespace omsa {

// Reads the whole file at path into buf (replaced by a new owned block). With addNul not
// 0 a 0 byte follows the data and the buffer's length counts it. False for a null path
// or a file that cannot be opened (buf is then left as it was), and for a short read
// (buf is then freed).
bool readFileSync(const char* path, JCBuffer& buf, int addNul);
// The whole file as text up to its first 0 byte; "" when it cannot be read. The second
// argument (an encoding name) is not used.
std::string readFileSync1(const char* path, const char* encoding);
// How replaceFile treats a link at the path and the new file's permissions.
struct ReplaceOptions {
    // A link at the path: followed, its target replaced; or refused (ELOOP).
    bool followLinks = true;
    // The permissions of a file made anew, less the umask; an old file's are kept.
    unsigned newMode = 0666;
    // The new file gets exactly newMode, whatever the old one had and the umask says.
    bool exactMode = false;
};

// Replaces the file at path as a whole: `write` fills a new file beside it
// (".NAME.PID.N.partial" in the same directory, oskit/TemporaryFile.h; the home's next start
// removes one a killed process left in the program's own folders), which is flushed to the disk and then renamed over path, so that
// the file is either the old one or the new one, whenever the process is killed. A write
// that fails (`write` returns false, the disk is full) leaves the old file as it was and
// removes the new one. A device or pipe at path is written in place. False on any
// failure, with errno set.
bool replaceFile(const char* path, const std::function<bool(FILE*)>& write, const ReplaceOptions& options = {});
// Writes n bytes to path, through replaceFile. False for a null path, a path of fewer than
// 2 characters, a negative n, null data with n above 0, or a failed write (the old file
// then stays whole, and nothing else is left); the last also calls
// global_onCreateFileError with -6 when one is installed. The last argument is not used.
bool writeFileSync1(const char* path, char* data, int n, int unused);
// writeFileSync1 with the buffer's bytes and length.
bool writeFileSync(const char* path, JCBuffer& buf, int unused);

}  // namespace omsa
