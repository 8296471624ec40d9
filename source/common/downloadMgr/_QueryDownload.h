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
// whatever the outcome, unless the manager's cancel flag is set when the thread reaches it.
class _QueryDownload : public _QueryBase {
public:
    using ProgressFunc = std::function<int(unsigned int, unsigned int, float)>;
    using CompleteFunc =
        std::function<void(JCBuffer&, const std::string&, const std::string&, int, int, const std::string&)>;

    _QueryDownload(JCDownloadMgr& mgr, const char* url) : m_strUrl(url ? url : ""), m_kMgr(mgr) {}
    bool run(Curl* curl) override;

    // Keeps a copy of len bytes of data as the body of a POST.
    void setPostData(const char* data, int len);

    std::unique_ptr<char[]> m_pPostData;
    int m_nPostLen = 0;
    int m_nOptTimeout = 0;
    int m_nConnTimeout = 0;
    bool m_bOnlyHeader = false;
    std::string m_strUrl;
    std::vector<std::string> m_vHeaders;
    ProgressFunc m_funcProgress;
    CompleteFunc m_funcComplete;
    std::string m_strLocalFile;

private:
    void complete(JCBuffer& data, const std::string& localIP, const std::string& svIP, int ret, int status,
                  const std::string& header);

    JCDownloadMgr& m_kMgr;
};

}  // namespace omsa
