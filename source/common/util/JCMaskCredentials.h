#pragma once
// Proxy and server addresses may carry a user name and a password
// ("http://user:secret@host:port"). Log lines show such an address only through
// maskCredentials, which keeps everything but those two.
#include <string>

namespace omsa {

// The address with the user information before the host ("user:secret@") replaced by
// "***@"; an address without it comes back unchanged, null gives "".
std::string maskCredentials(const char* address);

}  // namespace omsa
