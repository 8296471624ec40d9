// libcurl, loaded when it is first called rather than with the program: the start does
// not wait for it and the two dozen libraries it brings (TLS, Kerberos, LDAP, SSH, IDN,
// HTTP/2), and a program that makes no transfer never maps them. Each libcurl function the
// program uses is defined here (the two that take "..." in CurlVarargs.c) with libcurl's
// own signature and forwards to the library's function, found on first use.
// When the library cannot be loaded (said once on standard error), every call fails as
// libcurl itself fails: null handles, CURLE_FAILED_INIT, CURLM_INTERNAL_ERROR.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "oskit/LazyLibrary.h"

namespace {

oskit::LazyLibrary& curlLibrary() {
    static oskit::LazyLibrary library("libcurl.so.4", "libcurl");
    return library;
}

}  // namespace

// The library's function of the same name, or null.
#define CURL_REAL(name) static const auto real = curlLibrary().resolve<decltype(&::name)>(#name)

namespace {

// libcurl's curl_easy_setopt with the one argument its option takes.
template <class T>
CURLcode setopt(CURL* curl, CURLoption option, T value) {
    CURL_REAL(curl_easy_setopt);
    return real != nullptr ? real(curl, option, value) : CURLE_FAILED_INIT;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    CURL_REAL(curl_global_init);
    return real != nullptr ? real(flags) : CURLE_FAILED_INIT;
}

const char* curl_easy_strerror(CURLcode code) {
    CURL_REAL(curl_easy_strerror);
    return real != nullptr ? real(code) : "libcurl is not available";
}

CURL* curl_easy_init(void) {
    CURL_REAL(curl_easy_init);
    return real != nullptr ? real() : nullptr;
}

// The argument after the option of curl_easy_setopt and curl_easy_getinfo, read by its
// type in CurlVarargs.c, is handed on here.
CURLcode oskit_curl_setopt_long(CURL* curl, CURLoption option, long value) { return setopt(curl, option, value); }

CURLcode oskit_curl_setopt_pointer(CURL* curl, CURLoption option, void* value) { return setopt(curl, option, value); }

CURLcode oskit_curl_setopt_function(CURL* curl, CURLoption option, void (*value)(void)) {
    return setopt(curl, option, value);
}

CURLcode oskit_curl_setopt_off_t(CURL* curl, CURLoption option, curl_off_t value) {
    return setopt(curl, option, value);
}

CURLcode oskit_curl_getinfo(CURL* curl, CURLINFO info, void* out) {
    CURL_REAL(curl_easy_getinfo);
    return real != nullptr ? real(curl, info, out) : CURLE_FAILED_INIT;
}

CURLcode curl_easy_perform(CURL* curl) {
    CURL_REAL(curl_easy_perform);
    return real != nullptr ? real(curl) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL* curl) {
    CURL_REAL(curl_easy_cleanup);
    if (real != nullptr) real(curl);
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
    CURL_REAL(curl_slist_append);
    return real != nullptr ? real(list, text) : nullptr;
}

void curl_slist_free_all(struct curl_slist* list) {
    CURL_REAL(curl_slist_free_all);
    if (real != nullptr) real(list);
}

void curl_free(void* p) {
    CURL_REAL(curl_free);
    if (real != nullptr) real(p);
}

curl_mime* curl_mime_init(CURL* easy) {
    CURL_REAL(curl_mime_init);
    return real != nullptr ? real(easy) : nullptr;
}

void curl_mime_free(curl_mime* mime) {
    CURL_REAL(curl_mime_free);
    if (real != nullptr) real(mime);
}

curl_mimepart* curl_mime_addpart(curl_mime* mime) {
    CURL_REAL(curl_mime_addpart);
    return real != nullptr ? real(mime) : nullptr;
}

CURLcode curl_mime_name(curl_mimepart* part, const char* name) {
    CURL_REAL(curl_mime_name);
    return real != nullptr ? real(part, name) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t size) {
    CURL_REAL(curl_mime_data);
    return real != nullptr ? real(part, data, size) : CURLE_FAILED_INIT;
}

CURLcode curl_mime_filedata(curl_mimepart* part, const char* filename) {
    CURL_REAL(curl_mime_filedata);
    return real != nullptr ? real(part, filename) : CURLE_FAILED_INIT;
}

CURLM* curl_multi_init(void) {
    CURL_REAL(curl_multi_init);
    return real != nullptr ? real() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
    CURL_REAL(curl_multi_add_handle);
    return real != nullptr ? real(multi, easy) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
    CURL_REAL(curl_multi_remove_handle);
    return real != nullptr ? real(multi, easy) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    CURL_REAL(curl_multi_perform);
    return real != nullptr ? real(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready) {
    CURL_REAL(curl_multi_poll);
    return real != nullptr ? real(multi, extra, count, timeoutMs, ready) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
    CURL_REAL(curl_multi_wakeup);
    return real != nullptr ? real(multi) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    CURL_REAL(curl_multi_info_read);
    return real != nullptr ? real(multi, left) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    CURL_REAL(curl_multi_cleanup);
    return real != nullptr ? real(multi) : CURLM_INTERNAL_ERROR;
}

CURLU* curl_url(void) {
    CURL_REAL(curl_url);
    return real != nullptr ? real() : nullptr;
}

void curl_url_cleanup(CURLU* url) {
    CURL_REAL(curl_url_cleanup);
    if (real != nullptr) real(url);
}

CURLUcode curl_url_get(CURLU* url, CURLUPart what, char** part, unsigned int flags) {
    CURL_REAL(curl_url_get);
    return real != nullptr ? real(url, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU* url, CURLUPart what, const char* part, unsigned int flags) {
    CURL_REAL(curl_url_set);
    return real != nullptr ? real(url, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

}  // extern "C"
