#pragma once
// One comment, or one reply to a comment, from a reply's record. "id" is kept as sent
// (it goes back as "comments_id" and "pid"); the texts read as the system prints them,
// "" when absent or null; the counters and levels as integers; "paypic" only as a
// dictionary and "goldcoin" as sent. `headH`, the height of the thread's head for this
// comment, is measured once, on first use. Main thread.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

class TCPingModel {
public:
    static constexpr double kContentFontSize = 13;
    // The head's fixed parts: author row, counters and margins around the text.
    static constexpr double kHeadFixedHeight = 147.5;

    static std::shared_ptr<TCPingModel> fromJSON(const nlohmann::json& dict);

    nlohmann::json Id;
    std::string full_name;
    std::string content;
    std::string createtime;
    std::string avatar;
    int64_t good = 0;
    int64_t isgood = 0;
    int64_t level = 0;
    nlohmann::json goldcoin;
    std::string vippic;
    nlohmann::json paypic = nlohmann::json::object();
    std::string plpic;
    int64_t number_reply = 0;

    // The text in the 13-point system font wrapped at the screen's width less 32, rounded
    // up, plus the fixed parts; the first answer is kept.
    double headH();
    // Whether the paid-title badge has anything to show.
    bool hasPayPic() const { return !paypic.empty(); }
    // The paid-title badge's picture, "" when it has none.
    std::string payPicURL() const;

private:
    double m_dHeadH = 0;
};
