#pragma once
#include <stdexcept>
#include <string>

namespace omsa {

// Thrown where the engine meets a programming error it cannot carry on from: a caller
// used an object against its contract (an event id the emitter was not sized for, a
// loop function set after the thread started), or an internal invariant broke. The
// message names the object and what went wrong; nothing catches it on the engine's
// paths, so it ends the program like any other uncaught exception.
class JCLogicError : public std::logic_error {
public:
    explicit JCLogicError(const std::string& what) : std::logic_error(what) {}
};

}  // namespace omsa
