#pragma once
// One tarkoBT at a time plays in a home: the home's lock file "tarkoBT.lock" is locked
// (a POSIX record lock) for the life of the process and holds its process id. The
// system drops the lock when the process ends, however it ends.
#include <string>

class HomeLock {
public:
    HomeLock() = default;
    ~HomeLock();
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    // Takes the lock of the home directory, which exists. False, with the reason in
    // error, when another process holds it ("the home DIR is in use by process N") or
    // the lock file cannot be made or locked.
    bool acquire(const std::string& home, std::string& error);

private:
    int m_nFd = -1;
};
