#include "common/util/JCMaskCredentials.h"

#include <gtest/gtest.h>

#include <string>

namespace OMSA_UNITY_ID {

using omsa::maskCredentials;

TEST(MaskCredentials, HidesUserAndPasswordAndKeepsTheRest) {
    struct {
        const char* in;
        const char* want;
    } cases[] = {
        {"http://user:secret@127.0.0.1:3128", "http://***@127.0.0.1:3128"},
        {"socks5h://u:p@proxy.local:1080/", "socks5h://***@proxy.local:1080/"},
        {"user:secret@10.0.0.1:8080", "***@10.0.0.1:8080"},
        {"http://user:p@ss@host:1", "http://***@host:1"},  // '@' inside the password
        {"http://onlyuser@host", "http://***@host"},
        {"http://127.0.0.1:3128", "http://127.0.0.1:3128"},
        {"127.0.0.1:3128", "127.0.0.1:3128"},
        {"http://host/path@x", "http://host/path@x"},  // '@' after the authority is no user part
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        const std::string got = maskCredentials(c.in);
        EXPECT_EQ(got, c.want) << (c.in ? c.in : "null");
        EXPECT_EQ(got.find("secret"), std::string::npos);
    }
}

}  // namespace OMSA_UNITY_ID
