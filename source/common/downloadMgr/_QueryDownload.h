#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/JCBuffer.h"
#include "common/downloadMgr/_QueryBase.h"

namespace omsa {

class JCDownloadMgr;

// One request: a single transfer on the thread's handle and one call of its completion,
// whatever the outcome. A request cancelled before it started (cleared from its queue,
// or reached while the manager's cancel flag is up) makes no transfer and completes with
// CURLE_ABORTED_BY_CALLBACK and status 0, as a cancelled transfer does.
class _QueryDownload : public _QueryBase {
public:
    using ProgressFunc = std::function<int(unsigned int, unsigned int, float)>;
    using CompleteFunc =
        std::function<void(JCBuffer&, const std::string&, const std::string&, int, int, const std::string&)>;

    _QueryDownload(JCDownloadMgr& mgr, const char* url) : m_strUrl(url ? url : ""), m_kMgr(mgr) {}
    bool run(Curl* curl) override;
    bool cancel() override;

    // Keeps a copy of len bytes of data as the body of a POST.
    void setPostData(const char* data, int len);

    std::unique_ptr<char[]> m_pPostData;
    int m_nPostLen = 0;
    int m_nOptTimeout = 0;
    int m_nConnTimeout = 0;
    bool m_bOnlyHeader = false;
    // A post body of length 0 is sent as an empty POST rather than as a GET.
    bool m_bPostEmpty = false;
    std::string m_strUrl;
    std::vector<std::string> m_vHeaders;
    ProgressFunc m_funcProgress;
    CompleteFunc m_funcComplete;
    std::string m_strLocalFile;

private:
    void complete(JCBuffer& data, const std::string& localIP, const std::string& svIP, int ret, int status,
                  const std::string& header);

    JCDownloadMgr& m_kMgr;
    // Set under the queue lock by the clearing thread, read by the download thread after
    // it took the task from the queue under the same lock.
    bool m_bCancelled = false;
};

}  // namespace omsa
