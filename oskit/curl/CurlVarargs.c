// curl_easy_setopt and curl_easy_getinfo, the libcurl functions that take their last
// argument through "...". They are C, as libcurl declares them: in C++ the option's enum
// undergoes promotion, and va_start after such a parameter is undefined. Each reads its
// argument by the type libcurl reads it and hands it to its forwarder in CurlLoader.cpp.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <stdarg.h>

#define OSKIT_CURL_HIDDEN __attribute__((visibility("hidden")))

OSKIT_CURL_HIDDEN CURLcode oskit_curl_setopt_long(CURL* curl, CURLoption option, long value);
OSKIT_CURL_HIDDEN CURLcode oskit_curl_setopt_pointer(CURL* curl, CURLoption option, void* value);
OSKIT_CURL_HIDDEN CURLcode oskit_curl_setopt_function(CURL* curl, CURLoption option, void (*value)(void));
OSKIT_CURL_HIDDEN CURLcode oskit_curl_setopt_off_t(CURL* curl, CURLoption option, curl_off_t value);
OSKIT_CURL_HIDDEN CURLcode oskit_curl_getinfo(CURL* curl, CURLINFO info, void* out);

// The one argument after the option is a long, an object or function pointer, or a
// curl_off_t, by the option's range.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = oskit_curl_setopt_long(curl, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = oskit_curl_setopt_pointer(curl, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        typedef void (*Function)(void);
        result = oskit_curl_setopt_function(curl, option, va_arg(args, Function));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = oskit_curl_setopt_off_t(curl, option, va_arg(args, curl_off_t));
    } else {
        result = oskit_curl_setopt_pointer(curl, option, va_arg(args, void*));
    }
    va_end(args);
    return result;
}

// Every kind of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    va_list args;
    va_start(args, info);
    const CURLcode result = oskit_curl_getinfo(curl, info, va_arg(args, void*));
    va_end(args);
    return result;
}
