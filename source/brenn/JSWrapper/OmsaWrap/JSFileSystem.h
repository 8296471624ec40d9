#pragma once
// The bodies of the script's synchronous file functions, bound as the global functions
// "fs_exists", "fs_mkdir", "fs_rm", "fs_rmDir", "fs_rmDirSync", "fs_readdirSync",
// "fs_lstatSync", "fs_writeFileSync" and "fs_readFileSync". Paths are used as the script
// gives them (absolute, or relative to the process's current directory): no sandbox, no
// permission check. Each call blocks the script thread until the operation is done.
// Failures are results (false or null); nothing is logged. A null path (its string
// conversion failed) fails every function, and so does a path that holds a zero
// character (refused with a log line): its C text would name another file.
#include <JavaScriptCore/JavaScript.h>

#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"

namespace omsa {

class JSFileSystem {
public:
    // True when the path's status (links followed) is anything but "not found" or an
    // error.
    static bool exists(JsName path);
    // Creates the directory and every missing parent; true when a directory was created,
    // false when it was there already or creation failed.
    static bool mkdir(JsName path);
    // Removes a file, a link or an empty directory; true when something was removed.
    // (This and rmDir give the storage quota back what they remove.)
    static bool rm(JsName path);
    // Removes the directory and everything in it. True only when the path named a
    // directory (not a link to one) and the whole tree is gone; false otherwise, with
    // whatever could not be removed left in place. The three script values are not
    // called.
    static bool rmDir(JsName path, JSValueRef, JSValueRef, JSValueRef);
    static bool rmDirSync(JsName path);
    // The names of the directory's entries ("." and ".." excluded) as a script array, in
    // the order the listing gives them; null when the path does not exist or cannot be
    // listed (a file, a directory without read access).
    static JSValueRef readdirSync(JsName path);
    // Null when the path does not exist; else an object {isDirectory, isFile, size, mtime}
    // of the path's status (links followed): size is the byte count (0 for a directory)
    // and mtime a Date of the last write in whole seconds. When a query fails the call
    // raises "lstatSync error!" through the process-wide exception slot, which carries
    // nothing to the script, and gives null.
    static JSValueRef lstatSync(JsName path);
    // Writes a whole file: the bytes of an ArrayBuffer or typed array (at least one), or
    // a string's UTF-8 text (an empty string truncates the file). The file is replaced
    // whole (writeFileSync1): a failed write leaves the old one. False for any other
    // value, an empty buffer, a path shorter than two characters, a write past the
    // storage quota (JCStorageQuota, logged) or a failed write.
    static bool JSWriteFileSync(JsName path, JSValueRef data);
    // The whole file as a new ArrayBuffer; null when it cannot be read.
    static JSValueRef readBinFileSync(JsName path);
};

}  // namespace omsa
