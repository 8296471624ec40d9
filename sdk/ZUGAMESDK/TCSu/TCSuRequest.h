#pragma once
// What the user centre's requests share: the sub-account a request is made for, sent as
// text ("xiaohao_id"), and left out when there is none; a refusal ("a" other than 1)
// shows the reply's message ("b") on the screen. Main thread.
#include <nlohmann/json.hpp>

#include "oskit/View.h"
#include "sdk/ZUGAMESDK/TevCmsUI/QDLMessage.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"

namespace TCSuRequest {

inline void putXiaohaoId(nlohmann::json& keys, const nlohmann::json& id) {
    if (!id.is_null()) keys["xiaohao_id"] = JSONValue::describe(id);
}

// True when the reply is a refusal; its message is then shown on view.
inline bool refused(const nlohmann::json& reply, oskit::View* view) {
    if (JSONValue::intValue(JSONValue::at(reply, "a")) == 1) return false;
    QDLMessage::showMessage(JSONValue::text(JSONValue::at(reply, "b")), view);
    return true;
}

}  // namespace TCSuRequest
