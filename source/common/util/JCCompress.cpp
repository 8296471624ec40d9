/*
 * Reads the size out of a tagged block's header and converts byte arrays to and from zlib streams.
 * The functions share no state. For a tagged block, the size function reports how long the header
 * is, and the zlib stream to inflate starts right after it. Neither zlib function writes or
 * expects the tag. Output lengths are set on success alone, so a caller tests the returned pointer
 * first.
 */
#include "common/util/JCCompress.h"

#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace omsa {

namespace {

constexpr unsigned kInflateWindow = 1024;

}  // namespace

int getKelvradUncompressSize(const unsigned char* data, int n, int& headerLength) {
    if (data == nullptr || n < kKelvradCompressHeaderLength) return 0;
    if (std::memcmp(data, kKelvradCompressTag, kKelvradCompressTagLength) != 0) return 0;
    // Assembling the number byte by byte makes it independent of the host's byte order and of the
    // block's alignment: 00 04 00 00 gives 1024.
    const unsigned char* size = data + kKelvradCompressTagLength;
    const uint32_t value = static_cast<uint32_t>(size[0]) | static_cast<uint32_t>(size[1]) << 8 |
                           static_cast<uint32_t>(size[2]) << 16 | static_cast<uint32_t>(size[3]) << 24;
    headerLength = kKelvradCompressHeaderLength;
    return static_cast<int>(value);
}

unsigned char* zlibByteArrayCompress(const unsigned char* data, int n, int& outLength) {
    z_stream stream{};
    if (n < 0 || (data == nullptr && n > 0) || deflateInit(&stream, 9) != Z_OK) {
        std::puts("deflateInit() failed!");
        return nullptr;
    }
    // The bound covers the worst case for n bytes, so deflate with Z_FINISH has room to reach
    // Z_STREAM_END. It must fit an int because the length is reported as one.
    const uLong bound = deflateBound(&stream, static_cast<uLong>(n));
    if (bound > INT_MAX) {
        deflateEnd(&stream);
        std::puts("deflateEnd() failed!");
        return nullptr;
    }
    auto* out = new unsigned char[bound];
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(n);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(bound);
    int rc = Z_OK;
    while (rc == Z_OK) rc = deflate(&stream, Z_FINISH);
    const uLong total = stream.total_out;
    if (deflateEnd(&stream) != Z_OK || rc != Z_STREAM_END) {
        delete[] out;
        std::puts("deflateEnd() failed!");
        return nullptr;
    }
    outLength = static_cast<int>(total);
    return out;
}

unsigned char* zlibByteArrayUnCompress(const unsigned char* data, int n, int& outLength) {
    z_stream stream{};
    if (n < 0 || (data == nullptr && n > 0) || inflateInit(&stream) != Z_OK) {
        std::puts("inflateInit() failed!");
        return nullptr;
    }
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(n);
    std::vector<unsigned char> result;
    unsigned char window[kInflateWindow];
    int rc = Z_OK;
    // The final size is not known here, so output is collected in pieces: 2500 bytes arrive as
    // 1024, 1024 and 452. A truncated stream ends the loop too, since inflate returns Z_BUF_ERROR
    // once it can make no progress.
    while (rc == Z_OK) {
        stream.next_out = window;
        stream.avail_out = kInflateWindow;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const size_t produced = kInflateWindow - stream.avail_out;
        if (result.size() + produced > INT_MAX) {
            rc = Z_MEM_ERROR;
            break;
        }
        result.insert(result.end(), window, window + produced);
    }
    if (inflateEnd(&stream) != Z_OK || rc != Z_STREAM_END) {
        std::puts("deflateEnd() failed!");
        return nullptr;
    }
    // A stream that inflates to nothing still yields an array, with length 0, because null means
    // failure.
    auto* out = new unsigned char[result.size() > 0 ? result.size() : 1];
    if (!result.empty()) std::memcpy(out, result.data(), result.size());
    outLength = static_cast<int>(result.size());
    return out;
}

}  // namespace omsa
