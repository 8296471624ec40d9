#pragma once
// Certificates made at test time with the openssl tool: a test CA, a server certificate
// it signs for 127.0.0.1, and one it signs for another host name.
#include <string>

namespace omsa_test {

struct TestPki {
    std::string caCert;
    // subjectAltName IP:127.0.0.1 and DNS:127.0.0.1: clients that check an IP host
    // against the DNS names (libwebsockets) accept it too.
    std::string serverCert;
    std::string serverKey;
    std::string wrongHostCert;  // subjectAltName DNS:wrong.example
    std::string wrongHostKey;

    // Writes the files into dir; false when the openssl tool fails.
    bool make(const std::string& dir);
};

}  // namespace omsa_test
