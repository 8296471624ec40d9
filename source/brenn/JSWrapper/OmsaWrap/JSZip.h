#pragma once
// The native half of the script class "ZipFile": read-only access to a zip archive on
// the local file system through libzip. The script opens an archive by path, lists its
// entries, reads an entry by index into an ArrayBuffer and closes it. Script thread
// only; every call blocks the thread while libzip works.
//
// An entry is handed out only when it reads back whole and checks out: one whose data
// fails its CRC or does not inflate reads as null, as does one larger than 2^31 - 1
// bytes, which an ArrayBuffer of the engine cannot hold.
#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"

struct zip;

namespace omsa {

class JSZip : public JsObjBase, public JSObjNode {
public:
    // The largest entry that can be read (256 MiB): an archive of a few bytes can claim,
    // and inflate to, gigabytes.
    static constexpr uint64_t kMaxEntrySize = uint64_t{256} << 20;

    struct EntryInfo {
        std::string name;
        bool isDirectory = false;  // the name ends in '/'
        uint64_t size = 0;         // uncompressed
    };

    JSZip();
    ~JSZip() override;

    // Exports the script class "ZipFile" into the thread's script context.
    static void exportJS();

    // ---- Script members ----
    // Closes any open archive, then opens the one at path; on failure logs libzip's
    // reason ("JSZip::openZip ... [code]") and gives false with no archive open.
    bool setSrc(const char* path);
    // Calls fn(index, name, isDirectory, size) with the ZipFile as this for every entry
    // whose information can be read, in index order. A callback that throws is reported
    // and the walk goes on; a value that is not a function, no archive, or an archive
    // closed or replaced by a callback ends it.
    void forEach(JSValueRef fn);
    // The entry's bytes in a new ArrayBuffer; null without an archive, for an index
    // outside it, and for an entry that cannot be read whole (see above).
    JSValueRef readFile(int index);
    void close();

    // ---- Native use ----
    bool isOpen() const { return m_pZip != nullptr; }
    // The number of entries; 0 without an archive.
    int64_t entryCount() const;
    // False without an archive, for an index outside it, or when libzip cannot read the
    // entry's information.
    bool entryInfo(int64_t index, EntryInfo& info) const;
    // The entry's bytes into out under the rules of readFile; false (out empty) where
    // readFile gives null.
    bool readEntry(int64_t index, std::vector<char>& out) const;

    static const JSClassInfo JSCLSINFO;

private:
    zip* m_pZip = nullptr;
    // Counts the archives opened and closed, so that a walk notices its archive was
    // replaced even when libzip's new handle sits at the old one's address.
    uint64_t m_nArchiveGeneration = 0;
};

}  // namespace omsa
