// The cookie jar: the whole input as the jar file a transfer reads when it begins. Every
// line goes to libcurl's cookie engine; the handle then holds at most one cookie a line,
// and the file is left as it was (only a transfer that ran writes the jar).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "common/downloadMgr/Curl.h"
#include "fuzz/FuzzSupport.h"

using omsa_fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    omsa_fuzz::quietLog();
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string jar = omsa_fuzz::scratchDirectory() + "/jar.txt";
    {
        std::ofstream out(jar, std::ios::binary | std::ios::trunc);
        out << text;
    }
    size_t lines = 1;
    for (char c : text) lines += c == '\n';

    omsa::Curl::global_init();
    {
        omsa::Curl curl;
        curl.setCookieFile(jar.c_str());
        curl.begin();
        curl_slist* list = nullptr;
        curl_easy_getinfo(curl.handle(), CURLINFO_COOKIELIST, &list);
        size_t cookies = 0;
        for (curl_slist* it = list; it != nullptr; it = it->next) ++cookies;
        curl_slist_free_all(list);
        check(cookies <= lines, "at most one cookie a line");
    }
    std::ifstream in(jar, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    check(after == text, "reading the jar leaves it as it was");
    return 0;
}
