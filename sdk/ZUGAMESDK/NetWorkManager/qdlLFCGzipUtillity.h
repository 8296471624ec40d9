#pragma once
// gzip compression for the wire codec: one output buffer sized in advance for
// compression, a growing one for decompression (which stops at 16 MiB of output).
#include <cstddef>
#include <optional>
#include <string>

class qdlLFCGzipUtillity {
public:
    // Inflated output larger than this is refused.
    static constexpr size_t kMaxUncompressed = 16u << 20;

    // A gzip stream of data; nullopt (with a log line) for empty input or a zlib error.
    static std::optional<std::string> gzipData(const std::string& data);
    // Inflates a gzip or zlib stream; empty input comes back unchanged; nullopt for a
    // broken stream or one that inflates past kMaxUncompressed.
    static std::optional<std::string> uncompressZippedData(const std::string& data);
};
