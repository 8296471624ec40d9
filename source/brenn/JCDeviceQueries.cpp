/*
 * Answers queries about memory, network and system from /proc and the oskit device objects,
 * reading them afresh on each call. Memory sizes are in KB, and a failed read gives a substitute
 * value instead of an error: 0 for the total, INT64_MAX for used and available memory.
 * deviceInfoJson gathers the device's texts into one JSON object.
 */
#include "brenn/JCDeviceQueries.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "common/util/Log.h"
#include "oskit/Device.h"
#include "oskit/Reachability.h"

namespace omsa {

namespace {

// A "Name:   value kB" line of /proc/meminfo, in KB; -1 when absent.
int64_t meminfoKB(const char* name) {
    FILE* fp = std::fopen("/proc/meminfo", "r");
    if (fp == nullptr) return -1;
    char line[256];
    int64_t kb = -1;
    const size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, fp) != nullptr) {
        // The colon must follow directly, so a longer name with the same beginning does not match.
        // line[n] is within the text because n characters have just matched.
        if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
            kb = std::strtoll(line + n + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(fp);
    return kb;
}

void appendJsonString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char esc[8];
                    std::snprintf(esc, sizeof esc, "\\u%04x", c);
                    out += esc;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

}  // namespace

std::string deviceGuid() { return oskit::Device::current().identifierForVendor(); }

int64_t deviceTotalMem() {
    const int64_t kb = meminfoKB("MemTotal");
    return kb < 0 ? 0 : kb;
}

int64_t deviceUsedMem() {
    FILE* fp = std::fopen("/proc/self/statm", "r");
    if (fp == nullptr) return INT64_MAX;
    long long size = 0, resident = 0;
    const int got = std::fscanf(fp, "%lld %lld", &size, &resident);
    std::fclose(fp);
    if (got != 2) return INT64_MAX;
    // statm counts pages: 2560 resident pages of 4096 bytes are 10240 KB. Multiplying before
    // dividing keeps the result exact.
    return resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

int64_t deviceAvailableMem() {
    const int64_t kb = meminfoKB("MemFree");
    return kb < 0 ? INT64_MAX : kb;
}

int64_t appUsedMem() { return 0; }
int deviceScreenInch() { return 0; }
int deviceScreenOrientation() { return 0; }

int deviceNetworkType() {
    // Wi-Fi is asked first, because a connection over it may also count as an internet connection
    // and would then give 4 instead of 1.
    if (oskit::Reachability::forLocalWiFi()->currentReachabilityStatus() != oskit::NetworkStatus::NotReachable) {
        LOGI(">>>>>>>checkNetworkState wifi");
        return 1;
    }
    if (oskit::Reachability::forInternetConnection()->currentReachabilityStatus() !=
        oskit::NetworkStatus::NotReachable) {
        LOGI(">>>>>>>checkNetworkState 有网络");
        return 4;
    }
    LOGI(">>>>>>>checkNetworkState 没有网络");
    return 0;
}

// atof stops at the second dot, so "16.4.1" gives 16.4; a text without a leading number gives 0.
float deviceSystemVersion() { return static_cast<float>(std::atof(oskit::Device::current().systemVersion().c_str())); }

std::string deviceInfoJson(const char* resolution, const char* retina) {
    const oskit::Device& device = oskit::Device::current();
    // resolution and retina are turned into std::string here, so neither may be null.
    const std::pair<const char*, std::string> pairs[] = {
        {"resolution", resolution},
        {"imei", "imeixxx"},
        {"imsi", "imsixxx"},
        {"os", "ios"},
        {"osversion", device.systemVersion()},
        {"phonemodel", device.model()},
        {"devicename", device.machine()},
        {"localmodel", device.localizedModel()},
        {"guid", device.identifierForVendor()},
        {"retinavalue", retina},
    };
    // The object ends at the first value that is missing, as a list of objects and keys
    // built up to its first nil does.
    std::string json = "{";
    bool first = true;
    for (const auto& [key, value] : pairs) {
        // An empty model thus leaves the keys up to osversion, and an empty resolution gives "{}".
        if (value.empty()) break;
        json += first ? "\n  " : ",\n  ";
        first = false;
        appendJsonString(json, key);
        json += " : ";
        appendJsonString(json, value);
    }
    json += first ? "}" : "\n}";
    return json;
}

}  // namespace omsa
