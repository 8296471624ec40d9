// The simulated network and its monitors (stand in for SystemConfiguration
// reachability); see Reachability.h.
#include "oskit/Reachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include "common/util/WhileAlive.h"
#include "oskit/RunLoop.h"

namespace oskit {

namespace {
// How long a probe waits for the host to accept a connection, per address.
constexpr int kConnectTimeoutMs = 5000;

// Whether a TCP connection to the address is made within timeoutMs.
bool connectsTo(const addrinfo& ai, int timeoutMs) {
    // The socket does not block, so connect returns at once and the wait is left to poll, which
    // takes a timeout.
    const int fd = socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
    if (fd < 0) return false;
    bool ok = connect(fd, ai.ai_addr, ai.ai_addrlen) == 0;
    if (!ok && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int n;
        do {
            n = poll(&p, 1, timeoutMs);
        } while (n < 0 && errno == EINTR);
        int error = 0;
        socklen_t length = sizeof error;
        // A socket turns writable when the attempt ends, whether it worked or not; SO_ERROR tells
        // which. A timeout gives n == 0 and so counts as no connection.
        ok = n == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    ::close(fd);
    return ok;
}

std::mutex g_lock;
NetworkStatus g_network = NetworkStatus::ReachableViaWiFi;  // guarded by g_lock
std::vector<std::weak_ptr<Reachability>> g_started;         // guarded by g_lock
}  // namespace

std::shared_ptr<Reachability> Reachability::forInternetConnection() {
    return std::shared_ptr<Reachability>(new Reachability(false));
}

std::shared_ptr<Reachability> Reachability::forLocalWiFi() {
    return std::shared_ptr<Reachability>(new Reachability(true));
}

std::shared_ptr<Reachability> Reachability::forHostName(std::string host, int port) {
    return std::shared_ptr<Reachability>(new Reachability(std::move(host), port));
}

bool Reachability::canConnect(const std::string& host, int port, int timeoutMs) {
    if (host.empty() || port <= 0 || port > 65535) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool ok = false;
    // Addresses are tried in turn until one accepts, each with its own timeoutMs: at 5000, two
    // silent addresses take about 10 seconds.
    for (const addrinfo* ai = found; ai != nullptr && !ok; ai = ai->ai_next) ok = connectsTo(*ai, timeoutMs);
    freeaddrinfo(found);
    return ok;
}

Reachability::~Reachability() {
    std::lock_guard<std::mutex> lock(g_lock);
    // This monitor's last shared_ptr is already gone here, so its own weak entries count as
    // expired and leave the list with other dead ones.
    std::erase_if(g_started, [](const std::weak_ptr<Reachability>& w) { return w.expired(); });
}

NetworkStatus Reachability::network() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_network;
}

// A host monitor answers from its stored result and starts no probe. The others read the setting
// afresh; for local Wi-Fi, ReachableViaWWAN becomes NotReachable.
NetworkStatus Reachability::currentReachabilityStatus() const {
    if (isHostMonitor()) {
        std::lock_guard<std::mutex> lock(m_kLock);
        return m_eHostStatus;
    }
    const NetworkStatus n = network();
    if (m_bLocalWiFi) return n == NetworkStatus::ReachableViaWiFi ? n : NetworkStatus::NotReachable;
    return n;
}

// The callback is stored before the monitor joins the list and before the first probe, so a change
// that follows finds it in place. The two locks are taken one after the other, never nested.
bool Reachability::startNotifier(std::function<void()> onChange) {
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        m_fnOnChange = std::move(onChange);
    }
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_started.push_back(weak_from_this());
    }
    if (isHostMonitor()) probe();
    return true;
}

void Reachability::stopNotifier() {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        std::erase_if(g_started, [this](const std::weak_ptr<Reachability>& w) {
            auto p = w.lock();
            return !p || p.get() == this;
        });
    }
    {
        // Declared before the lock, so it is destroyed after the unlock: whatever the old callback
        // holds is released without m_kLock held.
        std::function<void()> old;
        std::lock_guard<std::mutex> lock(m_kLock);
        old.swap(m_fnOnChange);
    }
    // No result will be told any more: nobody waits for one.
    m_nAnswered = m_nLastProbe;
    std::vector<std::function<void()>> waiting;
    // The list is emptied before the calls, so a callback that calls whenProbed does not alter the
    // vector being walked.
    waiting.swap(m_vWhenProbed);
    for (auto& done : waiting) done();
}

void Reachability::whenProbed(std::function<void()> done) {
    // Both counters start at 0 and only probe() raises m_nLastProbe, so a monitor that never
    // probes runs done at once.
    if (m_nAnswered == m_nLastProbe) {
        done();
    } else {
        m_vWhenProbed.push_back(std::move(done));
    }
}

void Reachability::networkChanged() {
    if (isHostMonitor()) {
        probe();
    } else {
        notifyChange();
    }
}

void Reachability::probe() {
    // Each probe gets a new number, which makes the results of earlier ones stale: if probe 1
    // answers after probe 2 has started, probed() drops it.
    const uint64_t probeId = ++m_nLastProbe;
    const NetworkStatus kind = network();
    const std::weak_ptr<RunLoop> loop = RunLoop::main();
    // May run on the probe's thread, so it only posts to the main loop. The bare self is used
    // solely inside the whileAlive wrapper, which is given the weak owner.
    auto deliver = [owner = weak_from_this(), self = this, loop, probeId](NetworkStatus status) {
        if (auto main = loop.lock()) {
            main->post(omsa::whileAlive(owner, [self, probeId, status] { self->probed(probeId, status); }));
        }
    };
    if (kind == NetworkStatus::NotReachable) {
        // Even this known answer goes through the loop, so probed() runs on a later turn and not
        // inside startNotifier().
        deliver(NetworkStatus::NotReachable);
        return;
    }
    // Resolving and connecting may take seconds: the probe owns nothing of the monitor,
    // whose end only makes its result go unheard.
    std::thread([deliver = std::move(deliver), host = m_sHost, port = m_nPort, kind] {
        // A successful connection reports the kind of network read when the probe began.
        deliver(canConnect(host, port, kConnectTimeoutMs) ? kind : NetworkStatus::NotReachable);
    }).detach();
}

void Reachability::probed(uint64_t probeId, NetworkStatus status) {
    if (probeId != m_nLastProbe) return;  // a later probe is under way
    // Set before the callbacks run, so a whenProbed() called from one of them does not wait for
    // this same probe.
    m_nAnswered = probeId;
    bool changed;
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        // The first result counts as a change even when it is NotReachable, the value the status
        // starts with.
        changed = !m_bHostKnown || status != m_eHostStatus;
        m_eHostStatus = status;
        m_bHostKnown = true;
    }
    if (changed) notifyChange();
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_vWhenProbed);
    for (auto& done : waiting) done();
}

void Reachability::notifyChange() {
    std::function<void()> fn;
    {
        std::lock_guard<std::mutex> lock(m_kLock);
        // Copied so that the call is made without m_kLock, which is not recursive: the callback
        // may ask for the status or stop the notifier.
        fn = m_fnOnChange;
    }
    if (fn) fn();
}

// The status is not compared with the old one, so setting the same value again also notifies. The
// list is copied and the lock released before posting, and a monitor that ends before its turn is
// skipped. Without a main loop the setting changes but nobody is told.
void Reachability::setNetwork(NetworkStatus status) {
    std::vector<std::weak_ptr<Reachability>> started;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_network = status;
        started = g_started;
    }
    auto main = RunLoop::main();
    if (!main) return;
    for (auto& w : started) {
        main->post([w] {
            if (auto r = w.lock()) r->networkChanged();
        });
    }
}

}  // namespace oskit
