#pragma once
// What a view of the application's own adds to its node of a screen dump
// (ScreenDriver::dumpView): a view that shows state no stand-in knows of also derives
// from this and writes that state, after the fields every view has. Main thread only.
#include <nlohmann/json_fwd.hpp>

namespace oskit {

class DumpFields {
public:
    virtual ~DumpFields() = default;
    virtual void dumpFields(nlohmann::ordered_json& node) const = 0;
};

}  // namespace oskit
