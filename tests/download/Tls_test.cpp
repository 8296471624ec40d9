// HTTPS on loopback with certificates made for the test: verification of the server's
// certificate and host name is on unless switched off for development.
#include <gtest/gtest.h>
#include <httplib.h>

#include "common/downloadMgr/Curl.h"
#include "download/DownloadTestSupport.h"
#include "servers/TestPki.h"
#include "support/TempDir.h"

namespace OMSA_UNITY_ID {

using omsa::__Buffer;
using omsa::Curl;
using omsa::JCDownloadMgr;
using namespace omsa_test;

// Each test gets two loopback HTTPS servers that serve the same body and differ in their
// certificate and key. A test adjusts the static JCDownloadMgr settings first and then calls
// fetch, which reduces a request to a result code and a body. Those settings outlive a test, so
// they are reset both before and after it.
class TlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDownloadSettings();
        // A fatal failure here skips the test body, so no test runs with null servers.
        ASSERT_TRUE(pki.make(dir.path())) << "the openssl tool could not make the test certificates";
        good = std::make_unique<LoopbackServer>(pki.serverCert, pki.serverKey);
        wrongHost = std::make_unique<LoopbackServer>(pki.wrongHostCert, pki.wrongHostKey);
        for (auto* server : {good.get(), wrongHost.get()}) {
            server->http().Get("/body", [](const httplib::Request&, httplib::Response& res) {
                res.set_content("secret body", "text/plain");
            });
            ASSERT_TRUE(server->start());
        }
    }
    void TearDown() override { resetDownloadSettings(); }

    // The result code and body of one GET on a fresh handle.
    std::pair<int, std::string> fetch(const std::string& url) {
        Curl curl;
        __Buffer* out = nullptr;
        curl.query(url.c_str(), &out, nullptr, 0);
        // A null or zero-length buffer becomes an empty string, so a refused connection can be
        // compared as a plain pair.
        std::string body = out && out->m_nDataLen ? std::string(out->m_pBuffer, out->m_nDataLen) : std::string();
        return {curl.m_nCurlRet, body};
    }

    // Declared first and so destroyed last, after the servers and the pki made in it.
    TempDir dir;
    TestPki pki;
    std::unique_ptr<LoopbackServer> good;
    std::unique_ptr<LoopbackServer> wrongHost;
};

TEST_F(TlsTest, ACertificateFromAnUntrustedAuthorityIsRefused) {
    // The system's bundle does not hold the test authority.
    EXPECT_EQ(fetch(good->url("/body")), std::make_pair(static_cast<int>(CURLE_PEER_FAILED_VERIFICATION),
                                                        std::string()));
}

TEST_F(TlsTest, ATrustedCertificateForThisHostIsAccepted) {
    JCDownloadMgr::s_strCAFile.set(pki.caCert);
    EXPECT_EQ(fetch(good->url("/body")), std::make_pair(0, std::string("secret body")));
}

TEST_F(TlsTest, ATrustedCertificateForAnotherHostIsRefused) {
    JCDownloadMgr::s_strCAFile.set(pki.caCert);
    // libcurl gives this code for an unknown authority too; trusting the authority above leaves
    // the host name as the reason.
    EXPECT_EQ(fetch(wrongHost->url("/body")).first, CURLE_PEER_FAILED_VERIFICATION);
}

TEST_F(TlsTest, VerificationCanBeSwitchedOffForDevelopment) {
    JCDownloadMgr::s_bVerifyTLS = false;
    // No CA file is set, so this covers the authority check as well as the host name.
    EXPECT_EQ(fetch(wrongHost->url("/body")), std::make_pair(0, std::string("secret body")));
    EXPECT_EQ(fetch(good->url("/body")), std::make_pair(0, std::string("secret body")));
}

}  // namespace OMSA_UNITY_ID
