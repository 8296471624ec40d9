#pragma once
// Reads an XML property list (the format of "TC.plist") into a JSON value: dict, array,
// string, integer, real, true, false; date and data become their texts. Null when the
// file is missing or is no property list; a file that is there but cannot be used (no
// property list, elements nested deeper than kMaxDepth, a text that is not UTF-8, not
// readable) is also named in a log line.
#include <nlohmann/json.hpp>

#include <string>

class PropertyList {
public:
    // The deepest nesting of elements that is read: the XML reader descends into each.
    static constexpr size_t kMaxDepth = 256;

    static nlohmann::json readFile(const std::string& path);
    // why, when given, says why the text is no property list.
    static nlohmann::json parse(std::string text, std::string* why = nullptr);
    // How deeply the text's elements nest (comments, CDATA and declarations skipped);
    // counting stops at limit + 1.
    static size_t nesting(const std::string& text, size_t limit = kMaxDepth);
};
