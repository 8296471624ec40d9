#pragma once
// Types and enumerated values of the vector-path library. Parameter ids, enumerated
// values, paint modes and segment commands are OpenVG 1.1's; the names ending in MNK are
// the library's own additions.
#include <cstdint>

namespace KelVG {

using VGint = int32_t;
using VGuint = uint32_t;
using VGfloat = float;
using VGubyte = uint8_t;
using VGbitfield = uint32_t;
// Paths and paints cross the interface as their address; 0 is none.
using VGHandle = uint64_t;
using VGPath = VGHandle;
using VGPaint = VGHandle;
constexpr VGHandle VG_INVALID_HANDLE = 0;

// Receives vertex records built by the engine backend: the records, their length in
// bytes and the user pointer given at creation.
using VGVertexCallbackMNK = void (*)(void* data, int byteLength, void* user);
// Receives an indexed triangle list: the vertex records and their length in bytes, the
// 16-bit indices into them (three a triangle) and their length in bytes, and the user
// pointer given at creation.
using VGIndexedCallbackMNK = void (*)(void* vertices, int vertexBytes, const uint16_t* indices, int indexBytes,
                                      void* user);

enum VGRenderingBackendTypeMNK : VGint {
    VG_RENDERING_BACKEND_TYPE_OPENGL_MNK = 1,  // not built
    VG_RENDERING_BACKEND_TYPE_OMSA_MNK = 2,    // the engine's own backend
};

enum VGErrorCode : VGint {
    VG_NO_ERROR = 0,
    VG_BAD_HANDLE_ERROR = 0x1000,
    VG_ILLEGAL_ARGUMENT_ERROR = 0x1001,
};

enum VGParamType : VGint {
    VG_MATRIX_MODE = 0x1100,
    VG_FILL_RULE = 0x1101,
    VG_IMAGE_MODE = 0x1105,
    VG_STROKE_LINE_WIDTH = 0x1110,
    VG_CLEAR_COLOR = 0x1121,
    VG_GLYPH_ORIGIN = 0x1122,
    // The number of straight pieces every curve segment is cut into.
    VG_TESSELLATION_ITERATIONS_MNK = 0x1170,
    VG_SURFACE_WIDTH_MNK = 0x1171,
    VG_SURFACE_HEIGHT_MNK = 0x1172,
};

enum VGMatrixMode : VGint {
    VG_MATRIX_PATH_USER_TO_SURFACE = 0x1400,
    VG_MATRIX_IMAGE_USER_TO_SURFACE = 0x1401,
    VG_MATRIX_GLYPH_USER_TO_SURFACE = 0x1404,
};

enum VGFillRule : VGint {
    VG_EVEN_ODD = 0x1900,
    VG_NON_ZERO = 0x1901,
};

enum VGImageMode : VGint {
    VG_DRAW_IMAGE_NORMAL = 0x1F00,
};

enum VGPaintMode : VGbitfield {
    VG_STROKE_PATH = 1 << 0,
    VG_FILL_PATH = 1 << 1,
};

enum VGPathParamType : VGint {
    VG_PATH_FORMAT = 0x1600,
    VG_PATH_DATATYPE = 0x1601,
    VG_PATH_SCALE = 0x1602,
    VG_PATH_BIAS = 0x1603,
    VG_PATH_NUM_SEGMENTS = 0x1604,
    VG_PATH_NUM_COORDS = 0x1605,
};

constexpr VGint VG_PATH_FORMAT_STANDARD = 0;
constexpr VGint VG_PATH_DATATYPE_F = 3;  // the only datatype paths take: 32-bit floats
constexpr VGbitfield VG_PATH_CAPABILITY_ALL = 0xFFF;

// A segment byte is the command shifted left by one; its low bit marks relative
// coordinates.
enum VGPathAbsRel : VGubyte {
    VG_ABSOLUTE = 0,
    VG_RELATIVE = 1,
};

enum VGPathSegment : VGubyte {
    VG_CLOSE_PATH = 0 << 1,
    VG_MOVE_TO = 1 << 1,
    VG_LINE_TO = 2 << 1,
    VG_HLINE_TO = 3 << 1,
    VG_VLINE_TO = 4 << 1,
    VG_QUAD_TO = 5 << 1,
    VG_CUBIC_TO = 6 << 1,
    VG_SQUAD_TO = 7 << 1,
    VG_SCUBIC_TO = 8 << 1,
    VG_SCCWARC_TO = 9 << 1,
    VG_SCWARC_TO = 10 << 1,
    VG_LCCWARC_TO = 11 << 1,
    VG_LCWARC_TO = 12 << 1,
    // A run of straight lines: a 32-bit integer point count n, then n (x, y) pairs.
    // Always absolute; this exact byte only.
    VG_POINT_RUN_MNK = 13 << 1,
};

enum VGPaintParamType : VGint {
    VG_PAINT_TYPE = 0x1A00,
    VG_PAINT_COLOR = 0x1A01,
    VG_PAINT_COLOR_RAMP_SPREAD_MODE = 0x1A02,
    VG_PAINT_COLOR_RAMP_STOPS = 0x1A03,
    VG_PAINT_LINEAR_GRADIENT = 0x1A04,
    VG_PAINT_RADIAL_GRADIENT = 0x1A05,
    VG_PAINT_2x3_GRADIENT_MNK = 0x1A08,
};

enum VGPaintType : VGint {
    VG_PAINT_TYPE_COLOR = 0x1B00,
    VG_PAINT_TYPE_LINEAR_GRADIENT = 0x1B01,
    VG_PAINT_TYPE_RADIAL_GRADIENT = 0x1B02,
    VG_PAINT_TYPE_PATTERN = 0x1B03,
    VG_PAINT_TYPE_LINEAR_2x3_GRADIENT_MNK = 0x1B04,
    VG_PAINT_TYPE_RADIAL_2x3_GRADIENT_MNK = 0x1B05,
};

// What BaseObject::getType answers.
enum VGObjectType : VGint {
    VG_OBJECT_PATH_MNK = 0,
    VG_OBJECT_PAINT_MNK = 1,
};

// Stops the program when an invariant that no caller may break is broken, in every build.
[[noreturn]] void kvAbort(const char* file, int line, const char* what);

}  // namespace KelVG

#define KV_ASSERT(condition, what) ((condition) ? (void)0 : ::KelVG::kvAbort(__FILE__, __LINE__, what))
