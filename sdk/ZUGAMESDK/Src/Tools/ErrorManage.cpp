// The publisher's error texts; see ErrorManage.h.
#include "sdk/ZUGAMESDK/Src/Tools/ErrorManage.h"

#include <string_view>
#include <utility>

// Turns a server error code into text for the player by walking a small constant table and copying
// out the first entry whose code matches.
std::string ErrorManage::showErrorMesWithOpcode(const std::string& code) {
    static constexpr std::pair<std::string_view, std::string_view> kMessages[] = {
        {"9999", "请求失败"},
        {"6000", "参数缺失"},
        {"6001", "签名验证失败"},
        {"6002", "session失效"},
        {"6003", "验证码错误"},
        {"6004", "验证码失效"},
        {"6005", "短信发送申请过于频繁"},
        {"6006", "已达到本日短信发送上限"},
        {"6007", "验证码已发送，请稍后再试"},
        {"6008", "请求无数据"},
        {"6009", "分页无数据"},
        {"6010", "商品已下架"},
        {"6011", "手机号码格式不正确"},
    };
    for (const auto& [known, message] : kMessages) {
        // The whole code must match as text: "6003" is found, while "06003" falls through to the
        // empty string.
        if (known == code) return std::string(message);
    }
    return std::string();
}
