#include "brenn/JSWrapper/OmsaWrap/JSZip.h"

#include <zip.h>

#include <algorithm>

#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "common/util/Log.h"

namespace omsa {

namespace {

// Entries are read a chunk at a time into a block reserved up to this size at first.
constexpr size_t kReadChunk = size_t{1} << 20;
constexpr size_t kReserveLimit = size_t{64} << 20;

// The reason logged for libzip's error code when an archive cannot be opened.
const char* openErrorFormat(int code) {
    switch (code) {
        case ZIP_ER_SEEK: return "JSZip::openZip The file specified by path does not allow seeks [%d]\n";
        case ZIP_ER_READ: return "JSZip::openZip A read error occurred; see errno for details [%d]\n";
        case ZIP_ER_NOENT:
            return "JSZip::openZip The file specified by path does not exist and ZIP_CREATE is not set [%d]\n";
        case ZIP_ER_EXISTS: return "JSZip::openZip The file specified by path exists and ZIP_EXCL is set [%d]\n";
        case ZIP_ER_OPEN: return "JSZip::openZip The file specified by path could not be opened [%d]\n";
        case ZIP_ER_INVAL: return "JSZip::openZip The path argument is NULL [%d]\n";
        case ZIP_ER_NOZIP: return "JSZip::openZip The file specified by path is not a zip archive [%d]\n";
        default: return "JSZip::openZip unknown err [%d]\n";
    }
}

}  // namespace

const JSClassInfo JSZip::JSCLSINFO = makeJSClassInfo("JSZip");

JSZip::JSZip() { m_pClassInfo = &JSCLSINFO; }

JSZip::~JSZip() { close(); }

void JSZip::exportJS() {
    JSCClass<JSZip>* binding = JSCClass<JSZip>::getInstance();
    binding->addMethod("setSrc", &JSZip::setSrc);
    binding->addMethod("forEach", &JSZip::forEach);
    binding->addMethod("readFile1", &JSZip::readFile);
    binding->addMethod("readFile", &JSZip::readFile);
    binding->addMethod("close", &JSZip::close);
    binding->m_bIsGlobal = false;
    binding->finishImpl("ZipFile");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSZip>::reset);
}

bool JSZip::setSrc(const char* path) {
    close();
    int code = 0;
    zip* archive = path != nullptr ? zip_open(path, 0, &code) : nullptr;
    if (path == nullptr) code = ZIP_ER_INVAL;
    if (archive == nullptr) {
        LOGE(openErrorFormat(code), code);
        return false;
    }
    m_pZip = archive;
    ++m_nArchiveGeneration;
    return true;
}

void JSZip::close() {
    if (m_pZip == nullptr) return;
    // Nothing was written: discarding needs no write-back and cannot fail.
    zip_discard(m_pZip);
    m_pZip = nullptr;
    ++m_nArchiveGeneration;
}

int64_t JSZip::entryCount() const {
    if (m_pZip == nullptr) return 0;
    const zip_int64_t n = zip_get_num_entries(m_pZip, 0);
    return n < 0 ? 0 : n;
}

bool JSZip::entryInfo(int64_t index, EntryInfo& info) const {
    if (m_pZip == nullptr || index < 0) return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_pZip, static_cast<zip_uint64_t>(index), 0, &st) != 0) return false;
    info.name = (st.valid & ZIP_STAT_NAME) && st.name != nullptr ? st.name : "";
    info.isDirectory = !info.name.empty() && info.name.back() == '/';
    info.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    return true;
}

bool JSZip::readEntry(int64_t index, std::vector<char>& out) const {
    out.clear();
    EntryInfo info;
    if (!entryInfo(index, info)) return false;
    if (info.size > kMaxEntrySize) {
        LOGE("JSZip::readFile the entry %s is too large to read (%llu bytes; at most %llu)", info.name.c_str(),
             static_cast<unsigned long long>(info.size), static_cast<unsigned long long>(kMaxEntrySize));
        return false;
    }
    zip_file_t* entry = zip_fopen_index(m_pZip, static_cast<zip_uint64_t>(index), 0);
    if (entry == nullptr) return false;
    // The block grows with the data that arrives, so that an entry which claims a size
    // its data does not have costs no more than its data.
    const size_t total = static_cast<size_t>(info.size);
    out.reserve(std::min(total, kReserveLimit));
    size_t done = 0;
    bool ok = true;
    while (done < total) {
        const size_t want = std::min(total - done, kReadChunk);
        out.resize(done + want);
        const zip_int64_t n = zip_fread(entry, out.data() + done, want);
        if (n < 0) {
            ok = false;  // the data does not inflate or fails its CRC
            break;
        }
        if (n == 0) {
            // A short read: the block keeps its recorded size, the rest zero.
            out.resize(total);
            done = total;
            break;
        }
        done += static_cast<size_t>(n);
        out.resize(done);
    }
    // libzip checks the CRC when the entry's end is read: one more read must find it,
    // and nothing beyond the recorded size.
    char extra;
    if (ok && zip_fread(entry, &extra, 1) != 0) ok = false;
    if (zip_fclose(entry) != 0) ok = false;
    if (!ok) out.clear();
    return ok;
}

void JSZip::forEach(JSValueRef fn) {
    const uint64_t generation = m_nArchiveGeneration;
    JSContextRef ctx = __TlsData::GetCurContext();
    const int64_t count = entryCount();
    for (int64_t i = 0; i < count; ++i) {
        // A callback may close the archive or open another: the walk ends there.
        if (m_nArchiveGeneration != generation) return;
        EntryInfo info;
        if (!entryInfo(i, info)) continue;
        if (fn == nullptr || !JSValueIsObject(ctx, fn) || !JSObjectIsFunction(ctx, JSValueToObject(ctx, fn, nullptr))) {
            return;
        }
        callJsFunc(fn, static_cast<double>(i), info.name, info.isDirectory, static_cast<double>(info.size));
    }
}

JSValueRef JSZip::readFile(int index) {
    std::vector<char> bytes;
    if (!readEntry(index, bytes)) return JSValueMakeNull(__TlsData::GetCurContext());
    return createJSAB(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace omsa
