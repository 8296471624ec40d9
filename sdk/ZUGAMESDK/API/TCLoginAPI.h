#pragma once
// The platform's account requests: password, phone-code and automatic login,
// registration, the SMS code, the real-name check, the announcement, the logout, the
// role report and the online-time upload. Each builds a flat key dictionary from its
// arguments and the settings store (an absent value leaves its key out), posts it
// through the coded transport (the SMS code through the plain one), judges the reply and
// calls one callback on the main thread. A reply that does not decode is judged as an
// empty one: its status reads 0, its message and code are null. Called on the main
// thread, as the settings store is.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sdk/ZUGAMESDK/Model/GetNotice.h"
#include "sdk/ZUGAMESDK/Model/LoginResult.h"
#include "sdk/ZUGAMESDK/Model/RegisterResult.h"
#include "sdk/ZUGAMESDK/Model/rzResult.h"

class TCLoginAPI {
public:
    using Text = std::optional<std::string>;
    // A message as the server sent it (a text, a number, or null when it sent none).
    using Failed = std::function<void(const nlohmann::json& message)>;
    // A message and the reply's status value; "501" when the server was not reached.
    using FailedCode = std::function<void(const nlohmann::json& message, const nlohmann::json& code)>;
    using LoginSuccess = std::function<void(const std::shared_ptr<LoginResult>& result)>;

    // "login/dologin" {z name, b password, c "3", d game id, e advertising identifier,
    // f channel, x app id}; "z" 1 stores "url" as iosWapBoxUrl.
    static void LonginWithUsername(const Text& name, const Text& password, LoginSuccess success, FailedCode failed);
    // "Login/telregister": the keys of the password login without b, with h (system
    // version) and i (the code); "z" 1 stores "tk" as loginToken and "url" as iosWapBoxUrl.
    static void doPhoneYzmLoginWithNumber(const Text& phone, const Text& code, LoginSuccess success,
                                          FailedCode failed);
    // "Login/auto_login" for the stored user: b "" and tk the stored loginToken; "z" 1
    // stores "tk" again.
    static void doNoPwdLoginWithSuccess(LoginSuccess success, FailedCode failed);
    // "login/register": the password login's keys and h (system version).
    static void registerNewWithUsername(const Text& name, const Text& password,
                                        std::function<void(const std::shared_ptr<RegisterResult>&)> success,
                                        Failed failed);
    // "Sdkhome/yzm" (plain) {sj, username, type}; "a" 1 is success with a response whose
    // mesage is "验证码已发送".
    static void getSdkCodeWithNumber(const Text& phone, const Text& name, const Text& type,
                                     std::function<void(const std::shared_ptr<TCBaseResponse>&)> success,
                                     Failed failed);
    // "login/idcheck" {id, r, i user name, g game id}.
    static void postRealNameToServerWithRealName(const Text& realName, const Text& idNumber,
                                                 std::function<void(const std::shared_ptr<rzResult>&)> success,
                                                 Failed failed);
    // "Sdkmsg/getmsg" {z user name, b channel, c game id}; "code" 1 is success, any other
    // failed("获取失败", code).
    static void GetNoticeWithSuccess(std::function<void(const std::shared_ptr<GetNotice>&)> success,
                                     FailedCode failed);
    // "login/logout"; whatever the server answers, the stored user name becomes "".
    static void LonginOutSendToService();
    // "User/setRole" from the role dictionary's roleId, roleName, roleLevel, zoneId,
    // zoneName and ext; "code" 1 is success, any other failed("信息错误").
    static void SetRoleInfoWithInfoDic(const nlohmann::json& role, std::function<void()> success, Failed failed);
    // "login/setTime" {n user name, g game id}; only a reply "z" of -2 acts: limit(reply "b").
    static void doUploadUserOlineTimeBlock(Failed limit);
    // Saves the account of a login in the keychain's list of [user name, password]
    // pairs: a user already there moves to the end with the new password.
    static void userLoginInfoWriteToLocal(const LoginResult& result);
};
