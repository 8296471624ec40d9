// The platform wire codec's reply side: any bytes decode to a dictionary, an array or
// nothing, and a dictionary decoded codes again as a framed request.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "sdk/ZUGAMESDK/NetWorkManager/DecodeGzipBase64.h"
#include "sdk/ZUGAMESDK/NetWorkManager/qdlLFCGzipUtillity.h"

using omsa_fuzz::check;

namespace {
const std::string kTable = "Zq0Wx1Ec2Rv3Tb4Yn5Um6Il7Ok8Pj9Ah-Sg_Df.Fs~Gd!Ha*Jp(Ko)Li$Mu@Ny^%";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The bytes as a compressed reply, and as the text inside one.
    for (const std::string& body : {bytes, qdlLFCGzipUtillity::gzipData(bytes).value_or("")}) {
        const nlohmann::json reply = DecodeGzipBase64::decodingJSON(body, kTable);
        check(reply.is_null() || reply.is_object() || reply.is_array(),
              "a reply decodes to a dictionary, an array or nothing");
        if (!reply.is_object()) continue;
        const std::optional<std::string> request = DecodeGzipBase64::codingJSON(reply, kTable);
        if (!request) continue;  // texts that are no UTF-8 are refused by the writer
        const std::optional<std::string> text = qdlLFCGzipUtillity::uncompressZippedData(*request);
        check(text.has_value() && text->size() >= 2 && text->front() == 'x' && text->back() == 'y',
              "a request is a framed text");
    }
    return 0;
}
