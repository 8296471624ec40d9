#pragma once
// The JSON object files that stand in for the system's stores (user defaults, keychain)
// and the bundle's settings files. A store's file is read once and kept: it is read again
// only when it changed on disk (its size, time or inode), and every write goes through
// the kept object to a new file that is flushed and then replaces the old one, so a
// reader never sees half a file. A file that is no JSON object (cut short, not an object,
// invalid UTF-8, nested too deep) is moved aside to PATH.corrupt (PATH.corrupt.2 and so on
// when an earlier one is there; past the last number the oldest copy goes) with a line on
// standard error, never read as empty and then overwritten; a file that cannot be read (a folder,
// no permission) is reported once and left alone: the store goes on without it and its
// writes fail. Callers lock around a read-change-write.
#include <nlohmann/json.hpp>

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace oskit {

class JsonFile {
public:
    // What reading a file found.
    struct Read {
        enum Status { Missing, Object, Unreadable, Damaged };
        Status status = Missing;
        nlohmann::json object = nlohmann::json::object();  // empty unless Object
        std::string error;                                 // why, for Unreadable and Damaged
    };
    // Reads the file once, without keeping or moving anything.
    static Read readObject(const std::string& path);
    // Writes the value with that file mode (the folder must exist), flushed before it
    // replaces the file; false on failure.
    static bool write(const std::string& path, const nlohmann::json& value, mode_t mode);
    // What moveAside did.
    struct Aside {
        bool moved = false;   // else errno says why
        std::string name;     // the copy the file became, or the name it could not take
        std::string dropped;  // the oldest copy, when it was dropped to make room
    };
    // At most this many copies of one file are kept.
    static constexpr int kMostCopies = 1000;
    // Moves a damaged file aside for whoever wants to look: to PATH + suffix, or, when an
    // earlier one is there, to PATH + suffix + ".2", ".3" and so on, so that no copy is
    // written over. When all kMostCopies names are taken, the oldest copy (PATH + suffix)
    // is dropped, the others move down one number and the file takes the last.
    static Aside moveAside(const std::string& path, const std::string& suffix = ".corrupt");

    // A store's file; name starts its log lines.
    explicit JsonFile(std::string name) : m_sName(std::move(name)) {}
    // The store's object as the file at path holds it now.
    const nlohmann::json& object(const std::string& path);
    // Replaces the store's object and its file; false (with a log line) when the file
    // cannot be read or written, the object then left as it was.
    bool store(const std::string& path, nlohmann::json value, mode_t mode);

private:
    struct Stamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified{};
        bool operator==(const Stamp& o) const {
            return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
                   modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
        }
    };
    static Stamp stampOf(const std::string& path);

    const std::string m_sName;
    std::string m_sPath;  // the file the kept object came from
    Stamp m_kStamp;
    bool m_bKept = false;
    bool m_bUnreadable = false;
    nlohmann::json m_kObject = nlohmann::json::object();
};

}  // namespace oskit
