#pragma once
// The publisher server's error codes as texts for the player. Any thread.
#include <string>

class ErrorManage {
public:
    // The message for the code ("6003": "验证码错误"); the empty text for a code that is
    // not in the table.
    static std::string showErrorMesWithOpcode(const std::string& code);
};
