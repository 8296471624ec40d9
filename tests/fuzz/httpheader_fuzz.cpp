// The HTTP response header: the text (up to its first zero byte) split in place into
// the status line and header lines, Cache-Control read, and the transfer layer's own
// header lookups. Every recorded piece lies inside the text.
#include <cstdint>
#include <cstring>
#include <string>

#include "common/downloadMgr/Curl.h"
#include "common/util/JCHttpHeader.h"
#include "fuzz/FuzzSupport.h"

using omsa_fuzz::check;

namespace {

bool inside(const std::string& text, const char* piece, int length) {
    if (piece == nullptr) return length == 0;
    const char* begin = text.c_str();
    return piece >= begin && length >= 0 && piece + length <= begin + text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    omsa_fuzz::FuzzInput in(data, size);
    const std::string text = in.part();

    omsa::JCHttpHeader header(text.c_str());
    const omsa::RequestHeader& h = header.m_kHeader;
    check(h.lineCount >= 0 && h.lineCount <= omsa::RequestHeader::kMaxHeaderLines, "the line count is bounded");
    if (h.first != nullptr) {
        check(inside(text, h.first, h.firstLength), "the first token lies in the text");
        check(inside(text, h.second, h.secondLength), "the second token lies in the text");
        check(h.thirdLength == 0 || inside(text, h.third, h.thirdLength), "the third token lies in the text");
    }
    for (int i = 0; i < h.lineCount; ++i) {
        const omsa::RequestHeader::Line& line = h.lines[i];
        if (line.name != nullptr) check(inside(text, line.name, line.nameLength), "a header name lies in the text");
        if (line.value != nullptr) check(inside(text, line.value, line.valueLength), "a header value lies in the text");
    }

    // The Cache-Control reader on its own, over the whole text.
    omsa::JCHttpHeader empty("");
    empty.parseCacheControl(text.data(), static_cast<int>(text.size()));

    omsa::Curl::getHeadInfo(text, "Content-Length");
    omsa::Curl::getHeadInfo(text, "Last-Modified");
    omsa::Curl::encodeURI(text.c_str());
    return 0;
}
