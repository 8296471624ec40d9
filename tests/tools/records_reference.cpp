// Prints docs/records.md, the reference of every record a script writes, from the
// command lists of the render streams. The RecordReference test compares its output with
// the checked-in file; after a change to a command list, regenerate the file with
//   build/asan-clang/tests/records_reference > docs/records.md
#include <cstdio>
#include <string>
#include <string_view>

#include "render/canvas/JCHtml5Cmd.h"
#include "render/graphics/JCGraphicsCmd.h"
#include "render/nodes/JCNode2DCmd.h"
#include "render/particles/JCParticleTemplate2DCmd.h"
#include "render/JCPublicCmd.h"
#include "render/webgl/JCWebGLCmd.h"

namespace {

using omsa::JCCmdInfo;
using omsa::JCCmdStream;

struct StreamPage {
    const JCCmdStream* stream;
    const char* title;
    const char* about;
};

// Notes on single records: when a shorter or longer form of a call is written.
struct Note {
    const JCCmdStream* stream;
    const char* name;
    const char* text;
};

// What a shape's type draws.
constexpr const char* kShapeType =
    "type -1 draws the outline only (stroke, lineWidth wide), -2 the inside only (fill), -3 nothing, any other "
    "the inside and then the outline";

const Note kNotes[] = {
    {&omsa::kHtml5RunStream, "drawImage3", "drawImage(image, x, y)"},
    {&omsa::kHtml5RunStream, "drawImage5", "drawImage(image, x, y, w, h)"},
    {&omsa::kHtml5RunStream, "drawImage9", "drawImage(image, sx, sy, sw, sh, dx, dy, dw, dh)"},
    {&omsa::kHtml5RunStream, "drawCanvas3", "drawImage(canvas, x, y)"},
    {&omsa::kHtml5RunStream, "drawCanvas5", "drawImage(canvas, x, y, w, h)"},
    {&omsa::kHtml5RunStream, "drawCanvas9", "drawImage(canvas, sx, sy, sw, sh, dx, dy, dw, dh)"},
    {&omsa::kHtml5RunStream, "fillText", "fillText(text, x, y) without maxWidth"},
    {&omsa::kHtml5RunStream, "fillText1",
     "fillText(text, x, y, maxWidth); maxWidth is not used: the text keeps its width"},
    {&omsa::kHtml5RunStream, "strokeText",
     "strokeText(text, x, y) without maxWidth: the glyphs filled in the stroke colour, without an outline"},
    {&omsa::kHtml5RunStream, "strokeText2",
     "strokeText(text, x, y, maxWidth): the glyphs filled in the stroke colour; maxWidth is not used"},
    {&omsa::kHtml5RunStream, "textBaseline",
     "how much of the glyphs' height lies above y: 0 (alphabetic) 0.85 of it, 1 (top, the canvas's first) none, "
     "2 0.3, 3 (middle) half, 4 0.9, 5 (bottom) all; any other code is 1"},
    {&omsa::kHtml5RunStream, "arc", "a non-zero anticlockwise turns the arc anticlockwise"},
    {&omsa::kHtml5RunStream, "fillStyle1", "a pattern of an image as fill style"},
    {&omsa::kHtml5RunStream, "miterLimit", "no effect"},
    {&omsa::kHtml5RunStream, "shadowOffsetX", "no effect"},
    {&omsa::kHtml5RunStream, "shadowOffsetY", "no effect"},
    {&omsa::kHtml5RunStream, "shadowColor", "no effect"},
    {&omsa::kHtml5RunStream, "shadowBlur", "no effect"},
    {&omsa::kHtml5RunStream, "fillBorderText",
     "borderWidth and borderColour are carried by the font text; align as textAlign's"},
    {&omsa::kHtml5RunStream, "textAlign",
     "0 start and 1 left put the text's start at x, 2 center its middle, 3 end and 4 right its end"},
    {&omsa::kHtml5RunStream, "rotate", "angle in radians, clockwise on the screen"},
    {&omsa::kNode2DStream, "addChildAt",
     "index -1, or the number of children, adds the child last; a smaller one puts it before the child there; "
     "a larger one, up to 65536, leaves empty places before it. The child leaves its parent first; the node "
     "itself or one of its ancestors is refused"},
    {&omsa::kNode2DStream, "pos", "where the node's pivot (record 4) lies in its parent"},
    {&omsa::kNode2DStream, "pivot",
     "the node's own point that pos puts in the parent, and about which it scales, skews and turns; (0, 0) at first. "
     "A node at pos (60, 60) with pivot (100, 60) has that point, not its top left corner, at (60, 60)"},
    {&omsa::kNode2DStream, "rotate", "angle in degrees, clockwise on the screen, about the pivot (record 4)"},
    {&omsa::kNode2DStream, "font", "stepped over"},
    {&omsa::kNode2DStream, "text", "stepped over"},
    {&omsa::kParticleTemplate2DStream, "setSetting", "the first 216 bytes are the settings"},
    {&omsa::kGraphicsStream, "drawPath", "the path's length is whole words; stroke words are 0 or 5 or more"},
    {&omsa::kGraphicsStream, "rotate", "angle in radians, clockwise on the screen, about (px, py)"},
    {&omsa::kGraphicsStream, "drawRect", kShapeType},
    {&omsa::kGraphicsStream, "drawCircle", kShapeType},
    {&omsa::kGraphicsStream, "drawPie", kShapeType},
    {&omsa::kGraphicsStream, "drawPoly", kShapeType},
    {&omsa::kGraphicsStream, "fillText", "align as the canvas's textAlign"},
    {&omsa::kGraphicsStream, "fillBorderText", "align as the canvas's textAlign"},
    {&omsa::kGraphicsStream, "drawImageS", "points: a byte count and that many bytes of floats"},
    {&omsa::kWebGLStream, "bufferSubData", "data is padded to whole words in every stream"},
};

const StreamPage kPages[] = {
    {&omsa::kPublicStream, "Public stream",
     "Dispatcher id 0. Creates and deletes the render objects, whose ids address the other streams."},
    {&omsa::kHtml5RunStream, "Canvas stream",
     "Dispatcher id: the canvas's id (created by public createHtml5Context). The y of a text record is placed by "
     "the current textBaseline (record 40, 1 at first): with 1 (top) it is the text's top."},
    {&omsa::kNode2DStream, "Node stream", "Dispatcher id: the node's id (created by public createNode)."},
    {&omsa::kGraphicsStream, "Graphics stream",
     "Dispatcher id: the graphics' id (created by public createGraphics). Colours are 0xAARRGGBB."},
    {&omsa::kParticleTemplate2DStream, "Particle template stream",
     "Dispatcher id: the template's id (created by public createParticalTemplate2D)."},
    {&omsa::kWebGLStream, "WebGL stream",
     "Dispatcher id: the WebGL context's id (created by public createWebGLContext). A word named after two values "
     "holds them as 16-bit halves, low half first; colorMask's word holds four bytes. The texture uploads (records 25 "
     "to 27) multiply each pixel's colour by its alpha first when premultiply is not 0, and take their pixels by "
     "sourceKind: 0, the picture of the image whose id (brennImgId) source is (an id without an image uploads "
     "nothing); 3, the next text the frame queued through BrennTextCanvas (font, fillStyle, fillText, then "
     "setTargetTextureID), source not read; 1, 2 and other kinds, nothing. source -1 is none: texImage2D_09 with a "
     "width and height gives a texture of zeros. An upload of nothing writes no line and leaves the texture as it "
     "was, black when new."},
};

const char* typeName(char type) {
    switch (type) {
        case 'i': return "int32";
        case 'u': return "uint32";
        case 'f': return "float";
        case 'h': return "uint64";
        case 'l': return "int64";
        case 't': return "text";
        case 'b': return "bytes";
        case 'B': return "bytes (always padded)";
        case 'n': return "count";
        case 'F': return "float[count]";
        case 'U': return "uint32[count]";
        default: return "?";
    }
}

std::string arguments(const JCCmdInfo& info) {
    std::string out;
    omsa::cmdForEachArg(info.m_sArgs, [&out](char type, uint32_t count, std::string_view name) {
        if (!out.empty()) out += ", ";
        out += typeName(type);
        if (count > 1) {
            out += "[";
            out += std::to_string(count);
            out += "]";
        }
        out += " `";
        out += name;
        out += "`";
    });
    return out.empty() ? "—" : out;
}

const char* noteOf(const JCCmdStream* stream, const char* name) {
    for (const Note& n : kNotes) {
        if (n.stream == stream && std::string_view(n.name) == name) return n.text;
    }
    return "";
}

}  // namespace

int main() {
    std::printf("# Render command records\n\n");
    std::printf("Generated by `tests/tools/records_reference` from the command lists in `source/render/`; do not edit.\n"
                "A test fails when this file differs from what the program prints.\n\n");
    std::printf("Every record is `[int32 dispatcher id][int32 command id][arguments]`, little-endian, each field on a\n"
                "4-byte boundary. The dispatch loop reads the dispatcher id; the dispatcher reads the rest.\n\n");
    std::printf("| type | bytes |\n|---|---|\n");
    std::printf("| int32, uint32, float | 4 |\n| int64, uint64 | 8 |\n");
    std::printf("| text, bytes | an int32 byte count n, then n bytes, padded with zeros to a whole word when the stream "
                "is aligned (the script's streams are); a text is read up to its first zero byte and never past its "
                "n bytes |\n");
    std::printf("| count | an int32 count of the elements of an array further on |\n");
    std::printf("| float[count], uint32[count] | as many words as the first count not yet used |\n\n");
    std::printf("A record that cannot be read (a cut command word, a negative count, bytes past the end of the\n"
                "buffer) drops the rest of its buffer with one log line; an unknown command id is logged and\n"
                "consumes nothing. \"Fixed\" is the bytes of a record with empty counted parts, command word\n"
                "included, dispatcher id not.\n\n");
    std::printf("## Contents\n\n");
    for (const StreamPage& page : kPages) {
        std::string anchor = page.title;
        for (char& c : anchor) c = c == ' ' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        std::printf("- [%s](#%s)\n", page.title, anchor.c_str());
    }
    for (const StreamPage& page : kPages) {
        std::printf("\n## %s\n\n%s\n\n", page.title, page.about);
        std::printf("| id | name | arguments | fixed | note |\n|---:|---|---|---:|---|\n");
        for (uint32_t i = 0; i < page.stream->m_nCount; ++i) {
            const JCCmdInfo& info = page.stream->m_pCmds[i];
            std::printf("| %d | `%s` | %s | %u | %s |\n", info.m_nId, info.m_sName, arguments(info).c_str(),
                        info.m_kShape.m_nFixedSize, noteOf(page.stream, info.m_sName));
        }
    }
    return 0;
}
