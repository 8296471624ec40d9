// The base reply model; see TCBaseResponse.h.
#include "sdk/ZUGAMESDK/Model/TCBaseResponse.h"

std::shared_ptr<TCBaseResponse> TCBaseResponse::responseWithDic(const nlohmann::json&) {
    return std::make_shared<TCBaseResponse>();
}
