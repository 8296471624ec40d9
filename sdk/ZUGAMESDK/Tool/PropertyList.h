#pragma once
// Reads an XML property list (the format of "TC.plist") into a JSON value: dict, array,
// string, integer, real, true, false; date and data become their texts. Null when the
// file is missing or is no property list.
#include <nlohmann/json.hpp>

#include <string>

class PropertyList {
public:
    static nlohmann::json readFile(const std::string& path);
    static nlohmann::json parse(std::string text);
};
