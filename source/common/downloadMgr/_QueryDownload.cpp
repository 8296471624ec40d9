#include "common/downloadMgr/_QueryDownload.h"

#include <cstring>

#include "common/downloadMgr/Curl.h"
#include "common/downloadMgr/JCDownloadMgr.h"
#include "common/util/Log.h"

namespace omsa {

void _QueryDownload::setPostData(const char* data, int len) {
    m_pPostData.reset();
    m_nPostLen = 0;
    if (len < 0) return;
    m_pPostData = std::make_unique<char[]>(len > 0 ? len : 1);
    if (len > 0) std::memcpy(m_pPostData.get(), data, len);
    m_nPostLen = len;
}

void _QueryDownload::complete(JCBuffer& data, const std::string& localIP, const std::string& svIP, int ret,
                              int status, const std::string& header) {
    if (m_funcComplete) m_funcComplete(data, localIP, svIP, ret, status, header);
}

bool _QueryDownload::cancel() {
    m_bCancelled = true;
    return static_cast<bool>(m_funcComplete);
}

bool _QueryDownload::run(Curl* curl) {
    static const std::string kEmpty;
    if (m_bCancelled || JCDownloadMgr::m_bCancelTask.load()) {
        // The requester may still wait for this request (a file resource does): it ends
        // as cancelled, through the error path its completion already has.
        JCBuffer none;
        complete(none, kEmpty, kEmpty, CURLE_ABORTED_BY_CALLBACK, 0, kEmpty);
        return true;
    }
    if (curl == nullptr) {
        // This thread has no transfer handle: the request fails at once instead of
        // leaving its requester waiting for a completion that would never come.
        JCBuffer none;
        complete(none, kEmpty, kEmpty, CURLE_FAILED_INIT, 0, kEmpty);
        return true;
    }
    curl->m_pProgressFunc = _OnProgress;
    curl->m_pProgressUserData = this;
    curl->m_bPostEmpty = m_bPostEmpty;
    LOGI("Download [%c%c]:%s", m_bOnlyHeader ? 'H' : ' ', m_strLocalFile.empty() ? ' ' : 'B',
         urlForLog(m_strUrl.c_str()).c_str());

    std::string finalUrl = m_kMgr.getFinalUrl(m_strUrl.c_str());
    __Buffer* out = nullptr;
    bool toFile = !m_strLocalFile.empty();
    curl->query(finalUrl.c_str(), &out, m_pPostData.get(), m_nPostLen, m_bOnlyHeader, m_nOptTimeout, m_nConnTimeout,
                m_vHeaders, toFile ? m_strLocalFile.c_str() : nullptr, toFile);
    curl->m_pProgressFunc = nullptr;
    curl->m_pProgressUserData = nullptr;
    curl->m_bPostEmpty = false;

    std::unique_ptr<char[]> block;
    size_t length = 0;
    if (out) {
        block.reset(out->m_pBuffer);
        length = out->m_nDataLen;
        out->m_pBuffer = nullptr;
        out->m_nDataLen = 0;
        out->m_nBufferLen = 0;
    }
    m_pPostData.reset();
    m_nPostLen = 0;
    if (!m_funcComplete) return true;

    int ret = curl->m_nCurlRet;
    int status = static_cast<int>(curl->m_nResponseCode);
    if (ret != CURLE_OK) {
        JCBuffer none;
        complete(none, curl->m_strLocalIP, curl->m_strSvIP, ret, status, kEmpty);
        return true;
    }
    LOGI("Download end:%d", status);
    // The body goes to the completion as the wrapper's own block, without a copy.
    int len = 0;
    char* body = nullptr;
    if (!toFile && block && length > 0) {
        len = static_cast<int>(length);
        m_kMgr.postDownload(finalUrl.c_str(), block.get(), len);
        body = block.release();
    }
    JCBuffer data(body, len, body != nullptr, false);
    complete(data, curl->m_strLocalIP, curl->m_strSvIP, ret, status, curl->m_strHeader);
    return true;
}

}  // namespace omsa
