#pragma once
// The platform SDK's one settings store: the game's identity from the bundle's
// "TC.plist", the channel, the device values, the login state in the user defaults
// (every setter writes at once, every getter reads afresh, so it survives a restart) and
// a few values of the running game in memory. The password, the login token and the
// saved accounts live in the keychain (the 0600 file) instead, never in the defaults;
// their accessors read and write it the same way. An absent value is std::nullopt: a request
// leaves its key out. Main thread, but for sharedInstance/distroyInstance.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ShareVale {
public:
    using Text = std::optional<std::string>;

    static ShareVale& sharedInstance();
    // Drops the instance; the next sharedInstance() makes a fresh one.
    static void distroyInstance();

    // The dictionary of "TC.plist", read on every call; null without the file.
    nlohmann::json getTCPlist() const;
    // Says at start-up, a line each, what the platform's requests will go without: a
    // bundle without "TC.plist", its "TEVCMS_APPID" or "TEVCMS_GAMEID" missing or no
    // text, no channel by any rule. Reads the files; keeps nothing.
    void reportMissingIdentity() const;

    // ---- game identity (from "TC.plist" once) and the channel
    Text appID();
    Text gameID();
    Text appKey();
    Text chanelid();
    void setAppID(const Text& v) { m_kAppID = v; }
    void setGameID(const Text& v) { m_kGameID = v; }
    void setAppKey(const Text& v) { m_kAppKey = v; }
    void setChanelid(const Text& v) { m_kChanelid = v; }

    // ---- device values
    Text phoneType();
    Text version();
    Text idfaStr();
    void setPhoneType(const Text& v) { m_kPhoneType = v; }
    void setVersion(const Text& v) { m_kVersion = v; }
    void setIdfaStr(const Text& v) { m_kIdfaStr = v; }

    // ---- login state (user defaults)
    uint64_t loginStyle() const;
    void setLoginStyle(uint64_t style);
    bool isNotAutoLogin() const;
    void setIsNotAutoLogin(bool on);
    Text userName() const { return text("TC_username"); }
    void setUserName(const Text& v) { setText("TC_username", v); }
    Text passWord() const { return secret("TC_pwd"); }
    void setPassWord(const Text& v) { setSecret("TC_pwd", v); }
    Text sid() const { return text("TC_sid"); }
    void setSid(const Text& v) { setText("TC_sid", v); }
    Text isRz() const { return text("TC_isRz"); }
    void setIsRz(const Text& v) { setText("TC_isRz", v); }
    Text subUserName() const { return text("TC_subUserName"); }
    void setSubUserName(const Text& v) { setText("TC_subUserName", v); }
    Text loginToken() const { return secret("TC_loginToken"); }
    void setLoginToken(const Text& v) { setSecret("TC_loginToken", v); }
    // The saved accounts: an array of [user name, password] pairs, null when none.
    nlohmann::json accounts() const;
    void setAccounts(const nlohmann::json& list);
    Text noticeId() const { return text("TC_noticeId"); }
    void setNoticeId(const Text& v) { setText("TC_noticeId", v); }
    nlohmann::json ptbValue() const;
    void setPtbValue(const nlohmann::json& v);
    int64_t suHomeCount() const;
    void setSuHomeCount(int64_t v);
    int64_t suGiftCount() const;
    void setSuGiftCount(int64_t v);
    int64_t suCouponCount() const;
    void setSuCouponCount(int64_t v);

    // ---- in memory only
    bool isHideSuspend() const { return m_bHideSuspend; }
    void setIsHideSuspend(bool hide) { m_bHideSuspend = hide; }
    Text iosWapBoxUrl() const { return m_kIosWapBoxUrl; }
    void setIosWapBoxUrl(const Text& v) { m_kIosWapBoxUrl = v; }
    nlohmann::json xiaohao_id() const { return m_kXiaohaoId; }  // a number, null when unset
    void setXiaohao_id(const nlohmann::json& v) { m_kXiaohaoId = v; }
    Text xiaohao_nickName() const { return m_kXiaohaoNickName; }
    void setXiaohao_nickName(const Text& v) { m_kXiaohaoNickName = v; }
    Text userID() const { return m_kUserID; }
    void setUserID(const Text& v) { m_kUserID = v; }
    Text productName() const { return m_kProductName; }
    void setProductName(const Text& v) { m_kProductName = v; }
    Text productDesc() const { return m_kProductDesc; }
    void setProductDesc(const Text& v) { m_kProductDesc = v; }

    // The property of that name set from a text (a number for loginStyle, xiaohao_id
    // and the counters, YES/NO or 1/0 for the two switches); false for an unknown name or
    // a value that does not fit it.
    bool setByName(const std::string& name, const std::string& value);

private:
    ShareVale() = default;
    Text text(const char* key) const;
    void setText(const char* key, const Text& v);
    // A keychain item; a value an older build left in the defaults moves there first.
    nlohmann::json secretValue(const char* key) const;
    Text secret(const char* key) const;
    void setSecret(const char* key, const Text& v);
    Text plistText(const char* key) const;
    Text channelFromBundle() const;

    std::optional<Text> m_kAppID, m_kGameID, m_kAppKey, m_kChanelid;  // outer: computed yet
    std::optional<Text> m_kPhoneType, m_kVersion, m_kIdfaStr;
    bool m_bHideSuspend = false;
    Text m_kIosWapBoxUrl, m_kXiaohaoNickName, m_kUserID, m_kProductName, m_kProductDesc;
    nlohmann::json m_kXiaohaoId;
};
