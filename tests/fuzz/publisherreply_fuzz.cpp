// The publisher's plain replies: the input's first byte picks the handling and the
// status, its first part is the content type and the rest the body. A reply that counts
// is JSON (or null for raw handling), and the facade's login and real-name models read
// it without fault.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "sdk/ZUGAMESDK/Src/HTTP/PublisherForm.h"
#include "sdk/ZUGAMESDK/Src/HTTP/ZUGameSDKLogonModel.h"
#include "sdk/ZUGAMESDK/Src/HTTP/ZUGameSDKRealNameModel.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 16)) return 0;
    omsa_fuzz::FuzzInput input(data, size);
    const uint8_t pick = input.byte();
    SDKHttp::Response response;
    response.reached = (pick & 0x80) == 0;
    if (!response.reached) response.error = "Could not connect to server";
    response.status = (pick & 0x40) != 0 ? 500 : 200;
    response.contentType = input.part();
    response.body = input.rest();
    const PublisherForm::Handling handling = (pick & 1) != 0 ? PublisherForm::Handling::Raw : PublisherForm::Handling::JSON;
    std::string error;
    const nlohmann::json reply = PublisherForm::read(response, handling, error);
    check(!reply.is_discarded(), "a reply is a value");
    if (!response.reached || response.status != 200) check(!error.empty(), "a failed transfer is an error");
    if (!error.empty()) {
        check(reply.is_null(), "an error carries no reply");
        return 0;
    }
    const ZUGameSDKLogonModel logon = ZUGameSDKLogonModel::fromJSON(reply);
    (void)ZUGameSDKRealNameModel::fromJSON(reply);
    (void)JSONValue::isCode(JSONValue::at(reply, "code"), 1);
    (void)logon;
    return 0;
}
