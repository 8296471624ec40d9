#pragma once
// One message of the message centre, from a reply's dictionary: "id" (kept as sent, and
// sent back when the message is read), "status" (read when true as a boolean), "title",
// "content", "addtime" and "url". Main thread.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

class TCUserMsgModel {
public:
    static std::shared_ptr<TCUserMsgModel> fromJSON(const nlohmann::json& dict);

    nlohmann::json msgId;
    nlohmann::json status;
    std::string title;
    std::string content;
    std::string addtime;
    std::string url;

    bool isRead() const;
};
