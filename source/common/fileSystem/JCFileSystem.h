#pragma once
// Whole-file reads and writes. They never throw; failures come back as false or "".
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
// Writes n bytes to path, creating or truncating the file. False for a null path, a path
// of fewer than 2 characters, a negative n, null data with n above 0, a file that cannot
// be opened or a short write (a partly written file stays); the last two also call
// global_onCreateFileError with -6 when one is installed. The last argument is not used.
bool writeFileSync1(const char* path, char* data, int n, int unused);
// writeFileSync1 with the buffer's bytes and length.
bool writeFileSync(const char* path, JCBuffer& buf, int unused);

}  // namespace omsa
