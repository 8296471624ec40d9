#pragma once
// What the user centre's requests share: the sub-account a request is made for, sent as
// text ("xiaohao_id"), and left out when there is none. Main thread.
#include <nlohmann/json.hpp>

#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

namespace TCSuRequest {

inline void putXiaohaoId(nlohmann::json& keys, const nlohmann::json& id) {
    if (!id.is_null()) keys["xiaohao_id"] = JSONValue::describe(id);
}

}  // namespace TCSuRequest
