// gzip through zlib; see qdlLFCGzipUtillity.h.
#include "sdk/ZUGAMESDK/NetWorkManager/qdlLFCGzipUtillity.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "sdk/ZUGAMESDK/Tool/SDKLog.h"

namespace {

const char* const kMethod = "+[qdlLFCGzipUtillity gzipData:]";

// Kept apart from deflateErrorText() because the same zlib code means something else at set-up:
// Z_STREAM_ERROR is a bad parameter here, a broken stream state there.
const char* initErrorText(int code) {
    switch (code) {
        case Z_STREAM_ERROR: return "Invalid parameter passed in to function.";
        case Z_MEM_ERROR: return "Insufficient memory.";
        case Z_VERSION_ERROR: return "The version of zlib.h and the version of the library linked do not match.";
        default: return "Unknown error code.";
    }
}

const char* deflateErrorText(int code) {
    switch (code) {
        case Z_ERRNO: return "Error occured while reading file.";
        case Z_STREAM_ERROR: return "The stream state was inconsistent (e.g., next_in or next_out was NULL).";
        case Z_DATA_ERROR: return "The deflate data was invalid or incomplete.";
        case Z_MEM_ERROR: return "Memory could not be allocated for processing.";
        case Z_BUF_ERROR: return "Ran out of output buffer for writing compressed bytes.";
        case Z_VERSION_ERROR: return "The version of zlib.h and the version of the library linked do not match.";
        default: return "Unknown error code.";
    }
}

}  // namespace

std::optional<std::string> qdlLFCGzipUtillity::gzipData(const std::string& data) {
    if (data.empty()) {
        SDKLOG("%s: Error: Can't compress an empty or nil NSData object", kMethod);
        return std::nullopt;
    }
    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    // 31 is 15 + 16: the largest window (32 KiB), with 16 added to ask zlib for a gzip header and
    // trailer instead of its own.
    const int init = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    if (init != Z_OK) {
        SDKLOG("initError的值 = %d --- %s:deflateInit2() Error: \"%s\" \"%s\"", init, kMethod, initErrorText(init),
               stream.msg ? stream.msg : "");
        return std::nullopt;
    }
    // The bound is far above what the text needs: only the bytes written are touched.
    const size_t capacity = static_cast<size_t>(static_cast<double>(data.size()) * 1.01 + 21);
    const auto out = std::make_unique_for_overwrite<Bytef[]>(capacity);
    int result = Z_OK;
    do {
        // Continues behind what is already written. Z_OK under Z_FINISH means that output space
        // ran out; with none left the next call returns Z_BUF_ERROR, so the loop ends and the
        // failure is logged.
        stream.next_out = out.get() + stream.total_out;
        stream.avail_out = static_cast<uInt>(capacity - stream.total_out);
        result = deflate(&stream, Z_FINISH);
    } while (result == Z_OK);
    if (result != Z_STREAM_END) {
        SDKLOG("%s:zlib error while attempting compression: \"%s\" \"%s\"", kMethod, deflateErrorText(result),
               stream.msg ? stream.msg : "");
        deflateEnd(&stream);
        return std::nullopt;
    }
    deflateEnd(&stream);
    // The length is passed because compressed bytes may contain zeros.
    return std::string(reinterpret_cast<const char*>(out.get()), stream.total_out);
}

std::optional<std::string> qdlLFCGzipUtillity::uncompressZippedData(const std::string& data) {
    if (data.empty()) return data;
    const size_t half = data.size() / 2;
    // Starts at one and a half times the input and grows by half the input each time: 1000 bytes
    // give 1500, then 2000, then 2500, up to one byte past the limit.
    std::string out(std::min(data.size() + half, kMaxUncompressed + 1), '\0');
    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    // 47 is 15 + 32: the largest window, with zlib telling gzip from zlib streams by their header.
    if (inflateInit2(&stream, 47) != Z_OK) return std::nullopt;
    int result = Z_OK;
    do {
        if (stream.total_out >= out.size()) {
            // One byte past the limit tells a stream that ends at it from a longer one.
            if (out.size() > kMaxUncompressed) break;
            out.resize(std::min(out.size() + half, kMaxUncompressed + 1));
        }
        // Worked out anew in each round, since resize() may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef*>(out.data()) + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        // A stream cut short makes no more progress once its input is used up: inflate then
        // returns Z_BUF_ERROR, and the result is nullopt. Decoding stops at the first stream's
        // end, so bytes after it are ignored.
        result = inflate(&stream, Z_SYNC_FLUSH);
    } while (result == Z_OK);
    // inflateEnd() must run once on either path: here after a complete stream, below after any
    // other end, including the stop at the limit, which leaves result at Z_OK.
    if (result == Z_STREAM_END && inflateEnd(&stream) == Z_OK && stream.total_out <= kMaxUncompressed) {
        out.resize(stream.total_out);
        return out;
    }
    if (result != Z_STREAM_END) inflateEnd(&stream);
    return std::nullopt;
}
