#pragma once
// Proxy and server addresses may carry a user name and a password
// ("http://user:secret@host:port"), and URLs a query with tokens. Log lines show an
// address only through maskCredentials, which keeps everything but those two, and a URL
// only through urlForLog.
#include <string>

namespace omsa {

// The address with the user information before the host ("user:secret@") replaced by
// "***@"; an address without it comes back unchanged, null gives "".
std::string maskCredentials(const char* address);

// The URL as it may appear in a log line: without its query and fragment (which may carry
// tokens) and without user information; null gives "".
std::string urlForLog(const char* url);

}  // namespace omsa
