// A comment; see TCPingModel.h.
#include "sdk/ZUGAMESDK/TCSu/TCPingModel.h"

#include "common/util/ShownText.h"
#include "oskit/Device.h"
#include "sdk/ZUGAMESDK/Tool/JSONValue.h"
#include "sdk/ZUGAMESDK/Tool/URLEncode.h"

// Turns a server record into a comment and measures the thread head's height for it. The text is
// limited before it is stored, so whatever measures or shows it later works on the limited one.
// Badge data of an unexpected type is dropped here.
std::shared_ptr<TCPingModel> TCPingModel::fromJSON(const nlohmann::json& dict) {
    auto model = std::make_shared<TCPingModel>();
    model->Id = JSONValue::at(dict, "id");
    model->full_name = JSONValue::textAt(dict, "full_name");
    // Laid out by the main thread for each row's height: only what a screen holds.
    model->content = omsa::shownText(JSONValue::textAt(dict, "content"), omsa::kMaxShownTextBytes, "TCPingModel");
    model->createtime = JSONValue::textAt(dict, "createtime");
    model->avatar = JSONValue::textAt(dict, "avatar");
    model->good = JSONValue::intValue(JSONValue::at(dict, "good"));
    model->isgood = JSONValue::intValue(JSONValue::at(dict, "isgood"));
    model->level = JSONValue::intValue(JSONValue::at(dict, "level"));
    const nlohmann::json gold = JSONValue::at(dict, "goldcoin");
    // Only null is replaced: a number such as 5 stays a number, so readers must cope with both
    // types.
    model->goldcoin = gold.is_null() ? nlohmann::json("") : gold;
    // A badge's address only as a text: anything else is no badge.
    const nlohmann::json vip = JSONValue::at(dict, "vippic");
    model->vippic = vip.is_string() ? vip.get<std::string>() : "";
    const nlohmann::json pay = JSONValue::at(dict, "paypic");
    // Otherwise the empty object from the member's initializer stays and hasPayPic() is false.
    if (pay.is_object()) model->paypic = pay;
    model->plpic = JSONValue::textAt(dict, "plpic");
    model->number_reply = JSONValue::intValue(JSONValue::at(dict, "number_reply"));
    return model;
}

// 0 means not measured yet, as the fixed 147.5 keeps a measured height above it. On a screen 375
// wide the text wraps at 343; 32 of text gives 179.5. Content changed afterwards is not measured
// again.
double TCPingModel::headH() {
    if (m_dHeadH == 0) {
        const double width = oskit::Screen::main().width() - 32;
        m_dHeadH = URLEncode::getHeightWithText(content, width, kContentFontSize) + kHeadFixedHeight;
    }
    return m_dHeadH;
}

// Can be "" while hasPayPic() is true, when the dictionary has entries but no text under "pic".
std::string TCPingModel::payPicURL() const {
    const nlohmann::json pic = JSONValue::at(paypic, "pic");
    return pic.is_string() ? pic.get<std::string>() : "";
}
