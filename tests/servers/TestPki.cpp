/*
 * Makes a test CA and two server certificates by running the openssl tool through the shell.
 * make() fills in the paths first, then creates the CA, whose key and certificate makeLeaf() needs
 * for signing. The chain of && stops at the first command that fails.
 */
#include "servers/TestPki.h"

#include <cstdlib>
#include <fstream>

namespace omsa_test {

namespace {

// The tool's output is dropped, so a failure shows only as false.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A key and a certificate for host, signed by the CA in dir.
bool makeLeaf(const std::string& dir, const std::string& name, const std::string& cn, const std::string& san) {
    std::string ext = dir + "/" + name + ".ext";
    // The temporary stream closes at the end of this statement, so the extensions are in the file
    // before openssl reads them.
    std::ofstream(ext) << "subjectAltName=" << san << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    return run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " + dir + "/" +
               name + ".key -out " + dir + "/" + name + ".csr -subj '/CN=" + cn + "'") &&
           run("openssl x509 -req -in " + dir + "/" + name + ".csr -CA " + dir + "/ca.pem -CAkey " + dir +
               "/ca.key -CAcreateserial -days 2 -out " + dir + "/" + name + ".pem -extfile " + ext);
}

}  // namespace

bool TestPki::make(const std::string& dir) {
    caCert = dir + "/ca.pem";
    serverCert = dir + "/server.pem";
    serverKey = dir + "/server.key";
    wrongHostCert = dir + "/wrong.pem";
    wrongHostKey = dir + "/wrong.key";
    return run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -keyout " + dir +
               "/ca.key -out " + caCert +
               " -subj '/CN=omsa test CA' -addext 'basicConstraints=critical,CA:TRUE' -addext "
               "'keyUsage=critical,keyCertSign,cRLSign'") &&
           makeLeaf(dir, "server", "127.0.0.1", "IP:127.0.0.1,DNS:127.0.0.1") &&
           makeLeaf(dir, "wrong", "wrong.example", "DNS:wrong.example");
}

}  // namespace omsa_test
