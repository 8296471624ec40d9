// JSON object files written whole; see JsonFile.h.
#include "oskit/JsonFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace oskit {

nlohmann::json JsonFile::readObject(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nlohmann::json::object();
    nlohmann::json all = nlohmann::json::parse(in, nullptr, false);
    return all.is_object() ? all : nlohmann::json::object();
}

bool JsonFile::write(const std::string& path, const nlohmann::json& value, mode_t mode) {
    const std::string temp = path + ".new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    fchmod(fd, mode);
    const std::string text = value.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // On the disk before it takes the old file's place: a crash then leaves one or the other.
    if (fsync(fd) != 0) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    if (close(fd) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace oskit
