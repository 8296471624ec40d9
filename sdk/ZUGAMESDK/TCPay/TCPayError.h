#pragma once
// The error a payment result carries: a domain, a code and the client's explanation
// ("ErrorInfo"). Plain value.
#include <cstdint>
#include <string>

struct TCPayError {
    std::string domain;
    int64_t code = 0;
    std::string errorInfo;
    bool operator==(const TCPayError&) const = default;
};
