#pragma once
// A parsed font description: style, weight, pixel size and face name, and the engine's
// own extensions, an outline ("border") and an underline with their colours.
//
// Font strings read like CSS fonts: keywords ("normal", "italic", "oblique", "bold",
// "bolder", "lighter", "small_caps", ...), an optional weight of three digits, then a
// size ("16px", "small", "large", "120%"), then the face names, separated by commas,
// of which the first is used. Up to four words of hexadecimal digits and '#' at the end
// are the border width and colour and the decoration (1 underlines) and its colour:
// "30px Arial 1 #000000 1 #ff0000".
//
// Every font built from a string takes a process-wide id; glyph and size caches key
// their entries by it.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace omsa {

class JCFontInfo {
public:
    static constexpr int kFamilyCapacity = 66;  // 65 bytes of name and a terminating zero

    // What the trailing part of a font string holds.
    struct FamilyFields {
        std::vector<std::string> m_vFamilies;
        int32_t m_nBorderSize = 0;
        uint32_t m_nBorderColor = 0;
        int16_t m_nDecoration = 0;
        uint32_t m_nDecorationColor = 0;
    };

    // Takes the next id (the first font gets 0), then parses text.
    void buildFont(const std::string& text);
    // Style 0, weight 400 and size 16, then what text says. A text that cannot be read
    // to its end keeps what was read before the fault and logs "getToken Error1".
    // Always true.
    bool parse(const std::string& text);
    // The face names and the trailing fields of what follows the size. The fields are
    // the last words (at most four) made only of '#', digits and a to f in either case;
    // the face names are the text before them, split at commas. A text that is fields
    // and spaces only holds nothing: no names, no fields.
    static void parseFamily(std::string_view text, FamilyFields& out);
    // Sets the face name, cut to 65 bytes.
    void setFamily(std::string_view name);

    // The ids given out so far; shared by the script and render threads.
    static std::atomic<int32_t> ms_nID;

    int32_t m_nFontId = 0;
    int16_t m_nStyle = 0;    // 0 normal, 1 italic, 2 oblique
    int16_t m_nWeight = 100;
    int16_t m_nFontSize = 12;         // pixels
    int32_t m_nBorderSize = 0;        // outline width in pixels, 0 none
    uint32_t m_nBorderColor = 0;      // 0xAARRGGBB
    int16_t m_nDecoration = 0;        // 1 draws an underline
    uint32_t m_nDecorationColor = 0;  // 0xAARRGGBB
    int16_t m_nFamilyLength = 0;      // bytes of m_sFamily once a string named it
    char m_sFamily[kFamilyCapacity] = "Arial";
};

}  // namespace omsa
