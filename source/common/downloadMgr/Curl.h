#pragma once
// One libcurl easy handle and the HTTP transfers run on it, one at a time, on the thread
// that owns it: GET and POST into memory, header-only requests, file downloads with
// resume, multipart forms and file uploads.
#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/util/JCMaskCredentials.h"

namespace omsa {

// The body of a transfer: one block that starts at 16384 bytes and doubles (or starts at
// the announced length of the body, when there is one). The caller
// that takes the block sets the three fields to null, 0 and 0 and frees it with delete[].
class __Buffer {
public:
    __Buffer() = default;
    ~__Buffer();
    __Buffer(const __Buffer&) = delete;
    __Buffer& operator=(const __Buffer&) = delete;

    void AddData(const char* src, size_t n);
    void _Expand();
    // Grows the block to at least capacity bytes, keeping its data.
    void reserve(size_t capacity);

    char* m_pBuffer = nullptr;
    size_t m_nDataLen = 0;
    size_t m_nBufferLen = 0;
};

class Curl {
public:
    // Progress report: total and received bytes (resumed bytes included), the speed in
    // kilobytes per second and the user pointer. A non-zero result aborts the transfer.
    using ProgressFunc = int (*)(unsigned int total, unsigned int received, float speed, void* user);

    static const bool s_bUseCurlCookie;
    static const std::vector<std::string> NoHeader;

    Curl() = default;
    ~Curl();
    Curl(const Curl&) = delete;
    Curl& operator=(const Curl&) = delete;

    // Initialises libcurl once for the process; safe to call from any thread.
    static void global_init();
    bool Init();
    void Release();

    // The general transfer. *out (when out is given) points at the body buffer after a
    // transfer that ran; it stays null when no handle exists, the local file cannot be
    // opened or the local file is already complete. The outcome is in the public fields.
    void query(const char* url, __Buffer** out, const char* postData, int postLen, bool onlyHead, int optTimeout,
               int connTimeout, const std::vector<std::string>& headers, const char* localFile, bool checkLocal);
    void query(const char* url, __Buffer** out, const char* postData, int postLen);
    void downloadHeader(const char* url, __Buffer** out, int optTimeout);
    void downloadBigFile(const char* url, const char* localFile, int optTimeout);
    void PostMultipart(const char* url, __Buffer** out, const char* userName, const char* data, int len);
    void _PostMultipart(const char* url, __Buffer** out, std::vector<std::string>& fields, const char* dataName,
                        const char* data, int len);
    void upload(const char* url, __Buffer** out, const char* userName, const char* localFilePath);

    void setCookieFile(const char* path);
    void setProxyString(const char* proxy);

    void set_Url(const char* url);
    void set_CookieList(const char* s);
    void set_CookieFile(const char* path);
    void set_GET();
    void set_POST() {}
    void set_FollowLocation(long on);
    void set_Timeout(long seconds);
    void set_ConnectTimeout(long seconds);
    void set_OnData(curl_write_callback fn, void* userData);
    void set_EnableProg(bool on);
    void set_PostData(const char* data, int len);
    void set_OnlyHead(bool on);
    void ApplyHeaders();
    void end();

    bool _Prepare();
    void begin();
    bool checkResult(const char* url);
    // The steps a form transfer shares. Begin: clears the last result, prepares the handle
    // and loads the cookies; the empty form to fill, or null when nothing can be sent.
    // Perform: options, perform (unless preparing failed), judgement. End: frees the form
    // and the request headers.
    curl_mime* _BeginForm(__Buffer** out);
    void _PerformForm(const char* url, __Buffer** out, curl_mime* form, bool progress, CURLcode prepared);
    void _EndForm(curl_mime* form);

    static size_t save_header(char* ptr, size_t size, size_t count, void* text);
    static size_t _WriteCallback(char* ptr, size_t size, size_t count, void* self);
    static size_t NoWrite(char* ptr, size_t size, size_t count, void* data);
    static int _ProgressCallback(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                                 curl_off_t ulnow);

    static int64_t GetLocalFileLenth(const char* path);
    static std::string getHeadInfo(const std::string& headerText, const char* name);
    static bool getRemoteFileInfo(CURL* handle, const char* url, unsigned& size, std::string& lastModified,
                                  std::string& eTag);
    static std::string encodeURI(const char* s);

    CURL* handle() const { return m_pCurl; }

    // The outcome of the last transfer, read by the download manager.
    int64_t m_nResumePos = 0;
    std::string m_strSvIP;
    std::string m_strLocalIP;
    int m_nCurlRet = 0;
    int64_t m_nResponseCode = 0;
    std::string m_strHeader;
    __Buffer m_Buffer;
    bool m_bNoResponse = false;

    // Set by the download manager before each of its transfers.
    ProgressFunc m_pProgressFunc = nullptr;
    void* m_pProgressUserData = nullptr;
    // A POST body of length 0 goes out as a POST with an empty body instead of a GET.
    bool m_bPostEmpty = false;

private:
    // A file being downloaded, with the handle to ask for the status of the reply.
    struct FileSink {
        FILE* fp = nullptr;
        CURL* handle = nullptr;
    };
    static size_t downLoadPackage(char* ptr, size_t size, size_t count, void* sink);
    static void applyTransportOptions(CURL* handle);

    void resetTransferState();
    void loadCookieJarLocked();
    void flushCookieJarLocked(curl_slist* received);
    std::map<std::string, std::string> cookieLinesByKey() const;
    std::map<std::string, std::string> readCookieJar() const;

    CURL* m_pCurl = nullptr;
    int m_nOptTimeout = 0;
    double m_tmStart = 0;
    int64_t m_nLastRecv = 0;
    std::vector<std::string> m_vHeaders;
    double m_tmLastData = 0;
    std::string m_strCookieFile;
    curl_slist* m_pHeaderList = nullptr;
    // The cookies as the jar file held them when this transfer began, keyed by domain,
    // path and name: what the transfer changed is what differs from them at its end.
    std::map<std::string, std::string> m_kCookiesAtBegin;
};


}  // namespace omsa
