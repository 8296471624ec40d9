// The keychain as a private JSON file beside the application's library; see Keychain.h.
#include "oskit/Keychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "oskit/Home.h"

namespace oskit {

Keychain& Keychain::shared() {
    static Keychain keychain;
    return keychain;
}

std::string Keychain::path() { return homeDirectory() + "/Keychain/keychain.json"; }

nlohmann::json Keychain::readLocked() const {
    std::ifstream in(path(), std::ios::binary);
    if (!in) return nlohmann::json::object();
    nlohmann::json all = nlohmann::json::parse(in, nullptr, false);
    return all.is_object() ? all : nlohmann::json::object();
}

bool Keychain::writeLocked(const nlohmann::json& all) {
    const std::string dir = homeDirectory() + "/Keychain";
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    chmod(dir.c_str(), 0700);
    const std::string temp = path() + ".new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    fchmod(fd, 0600);
    const std::string text = all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0 || std::rename(temp.c_str(), path().c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

bool Keychain::load(const std::string& service, nlohmann::json& value) const {
    std::lock_guard<std::mutex> lock(m_kLock);
    const nlohmann::json all = readLocked();
    auto it = all.find(service);
    if (it == all.end()) return false;
    value = *it;
    return true;
}

bool Keychain::save(const std::string& service, const nlohmann::json& value) {
    std::lock_guard<std::mutex> lock(m_kLock);
    nlohmann::json all = readLocked();
    all[service] = value;
    return writeLocked(all);
}

bool Keychain::remove(const std::string& service) {
    std::lock_guard<std::mutex> lock(m_kLock);
    nlohmann::json all = readLocked();
    if (all.erase(service) == 0) return true;
    return writeLocked(all);
}

}  // namespace oskit
