// The GL limit of the canvas path and text scenes: the triangles the runtime's canvas
// hands to the GL for one frame, drawn by a bare OpenGL ES program with no engine in
// between, the way the runtime draws them (a BGRA colour texture with no depth or stencil,
// indexed draws of 1,020 indices, a glFlush every 48,960, vertex data sent every frame).
//   arcs:     2,000 circles, each fanned from the first of its 32 corners (30 triangles),
//             a colour per circle in the vertices, the solid-colour program.
//   fillText: 2,000 lines "Score N" in DejaVu Sans at 16 pixels, one quad per glyph's
//             bitmap at whole pixels, sampled 1:1 from a 2048 x 2048 glyph atlas.
// Prints "arcs <ms>" and "fillText <ms>": the median frame from the first draw call to
// glFinish. bench/canvas/run_paths_text_bench.py runs it beside the runtime and Chromium.
//   paths_text_gl [--frames 40] [--piece 1020] [--flush 48960]
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Times two fixed scenes drawn straight through the GL. main makes one EGL context with an
// offscreen framebuffer, links two programs that share a vertex shader and attribute slots, and
// has each scene built on the CPU before its timing begins. median allocates buffers of the
// scene's size and calls frame repeatedly; frame uploads the scene, draws it and waits for the
// GPU. Framebuffer, viewport, blending and atlas are not passed along but live in the current
// context, so makeContext has to run before the other GL work.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kCount = 2000;
constexpr int kAtlas = 2048;
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Interleaved layout of the vertex buffer, eight floats or 32 bytes: position in pixels at byte 0,
// texture coordinates at 8, colour at 16. frame gives these offsets to the GL as plain numbers, so
// a change of order or type here needs the same change there.
struct Vertex {
    float x, y, u, v, r, g, b, a;
};

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "paths_text_gl: %s\n", what);
    std::exit(1);
}

GLuint compile(GLenum type, const char* text) {
    const GLuint s = glCreateShader(type);
    // The null length array makes the GL read the source up to its terminating NUL.
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) die("a shader does not compile");
    return s;
}

GLuint program(const char* fragment) {
    // Maps pixels with y growing downwards to clip space: x 512 becomes 0, y 0 becomes 1 and y 768
    // becomes -1. The literals 1024 and 768 repeat kWidth and kHeight and have to change with
    // them.
    static const char* const vs =
        "attribute vec2 position; attribute vec2 texcoord; attribute vec4 color;"
        "varying vec2 v_texcoord; varying vec4 v_color;"
        "void main() { gl_Position = vec4(position.x / 1024.0 * 2.0 - 1.0, 1.0 - position.y / 768.0 * 2.0, 0.0, 1.0);"
        " v_texcoord = texcoord; v_color = color; }";
    const GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, fragment));
    // Locations take effect only at the next link, so they are bound before glLinkProgram. Fixing
    // them as 0, 1 and 2 lets frame set the attribute pointers without knowing which program is
    // current.
    glBindAttribLocation(p, 0, "position");
    glBindAttribLocation(p, 1, "texcoord");
    glBindAttribLocation(p, 2, "color");
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) die("a program does not link");
    return p;
}

// A surfaceless ES 3 context drawing into a BGRA texture, as the runtime's GL view does.
void makeContext() {
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getDisplay == nullptr) die("no eglGetPlatformDisplayEXT");
    EGLDisplay d = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) die("no EGL display");
    eglBindAPI(EGL_OPENGL_ES_API);
    // A surface type of 0 replaces the default, which asks for configs that can draw to windows;
    // no EGL surface is ever made here.
    const EGLint attrs[] = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                            EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT_KHR, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config;
    EGLint n = 0;
    if (!eglChooseConfig(d, attrs, &config, 1, &n) || n < 1) die("no EGL config");
    const EGLint ctx[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    EGLContext c = eglCreateContext(d, config, EGL_NO_CONTEXT, ctx);
    if (c == EGL_NO_CONTEXT || !eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) die("no context");
    GLuint colour = 0, fb = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Null data only allocates the storage; the glClear in frame gives it its first contents.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, kWidth, kHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) die("no BGRA framebuffer");
    // No surface is bound that could give the viewport a size, so it is set by hand to cover the
    // texture.
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_BLEND);
    // Blending for premultiplied colour: the source is added as it is, so both fragment shaders
    // must output rgb already multiplied by alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Quads or fans of one frame: their vertices and 16-bit indices, in groups of at most
// 65,536 vertices (the first vertex of each group and where its indices start).
struct Scene {
    std::vector<Vertex> vertices;
    std::vector<GLushort> indices;
    // Both start with a 0, so there is at least one group, and the two vectors grow together:
    // entry g of each describes the same group.
    std::vector<size_t> groupVertex{0}, groupIndex{0};
    // Call this before adding a shape, with its whole vertex count, so that no shape is split
    // between groups. With 65,532 vertices in the group a quad still fits and takes it to 65,536;
    // the next quad opens a new group, whose indices start again at 0.
    void newGroupIfFull(size_t more) {
        if (vertices.size() + more - groupVertex.back() <= 65536) return;
        groupVertex.push_back(vertices.size());
        groupIndex.push_back(indices.size());
    }
    // Only valid for vertices of the newest group. The group limit keeps the difference at 65,535
    // or less, so the cast loses nothing.
    GLushort local(size_t vertex) const { return static_cast<GLushort>(vertex - groupVertex.back()); }
};

Scene arcs() {
    Scene s;
    constexpr int kCorners = 32;
    for (int i = 0; i < kCount; ++i) {
        // The product wraps modulo 2^32 and its upper 24 bits become the colour, which spreads
        // neighbouring circles over different colours and is the same in every run. For i = 1 the
        // product is 0x9E3779B1, giving red 0x9E, green 0x37 and blue 0x79.
        const uint32_t c = static_cast<uint32_t>(i) * 2654435761u >> 8;
        const float r = static_cast<float>((c >> 16) & 255) / 255.f, g = static_cast<float>((c >> 8) & 255) / 255.f,
                    b = static_cast<float>(c & 255) / 255.f;
        // Centres lie in 20..1003 by 20..747 and radii in 5..19, so every circle stays inside the
        // 1024 x 768 target and none is clipped.
        const float cx = static_cast<float>(20 + (i * 37) % 984), cy = static_cast<float>(20 + (i * 53) % 728);
        const float radius = static_cast<float>(5 + i % 15);
        s.newGroupIfFull(kCorners);
        const size_t first = s.vertices.size();
        for (int k = 0; k < kCorners; ++k) {
            // The step is a full turn divided by 32, so corner 32 would fall on corner 0 again and
            // is not stored.
            const float a = 0.19634955f * static_cast<float>(k);
            s.vertices.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), 0, 0, r, g, b, 1});
        }
        // Triangles (0, 1, 2), (0, 2, 3) up to (0, 30, 31). The scene comes to 64,000 vertices,
        // which fit one group, and 180,000 indices.
        for (int k = 1; k + 1 < kCorners; ++k) {
            s.indices.push_back(s.local(first));
            s.indices.push_back(s.local(first + static_cast<size_t>(k)));
            s.indices.push_back(s.local(first + static_cast<size_t>(k) + 1));
        }
    }
    return s;
}

// Glyph bitmaps of the texts' characters in a white premultiplied atlas, and the lines
// laid out with their advances.
Scene texts(GLuint* atlasTexture) {
    FT_Library ft;
    FT_Face face;
    if (FT_Init_FreeType(&ft) != 0 || FT_New_Face(ft, kFont, 0, &face) != 0) die("no font");
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, 16);
    struct Glyph {
        int x, y, w, h, left, top, advance;
    };
    std::map<char, Glyph> glyphs;
    std::vector<unsigned char> atlas(static_cast<size_t>(kAtlas) * kAtlas * 4, 0);
    int penX = 1;
    for (char ch : std::string("Score 0123456789")) {
        if (glyphs.count(ch) != 0) continue;
        if (FT_Load_Char(face, static_cast<FT_ULong>(ch), FT_LOAD_RENDER) != 0) die("no glyph");
        // The bitmap belongs to the face's glyph slot and is replaced by the next FT_Load_Char, so
        // it is copied into the atlas within this pass.
        const FT_Bitmap& bm = face->glyph->bitmap;
        // The advance is in 1/64 pixel; the shift drops the fraction, so 640 becomes 10 and the
        // pen stays on whole pixels.
        Glyph g{penX, 1, static_cast<int>(bm.width), static_cast<int>(bm.rows), face->glyph->bitmap_left,
                face->glyph->bitmap_top, static_cast<int>(face->glyph->advance.x >> 6)};
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                // Rows are pitch bytes apart, which may differ from the width.
                const unsigned char v = bm.buffer[y * bm.pitch + x];
                unsigned char* p = &atlas[(static_cast<size_t>(g.y + y) * kAtlas + static_cast<size_t>(g.x + x)) * 4];
                // Coverage goes into all four channels: white multiplied by its own alpha, as the
                // blend function expects.
                p[0] = p[1] = p[2] = p[3] = v;
            }
        // All glyphs sit in one row, with two empty texels between neighbours.
        penX += g.w + 2;
        glyphs[ch] = g;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
    glGenTextures(1, atlasTexture);
    glBindTexture(GL_TEXTURE_2D, *atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kAtlas, kAtlas, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());

    Scene s;
    const float texel = 1.f / kAtlas;
    char line[32];
    for (int i = 0; i < kCount; ++i) {
        std::snprintf(line, sizeof line, "Score %d", (i * 7919) % 10000);
        int x = (i * 37) % 944;
        const int baseline = (i * 53) % 740 + 15;  // top of the line + ascent
        for (const char* p = line; *p != '\0'; ++p) {
            // The characters printed above must all be in the string the atlas was built from; one
            // that is not would get a zeroed entry here, with no quad and no advance.
            const Glyph& g = glyphs[*p];
            // A space has no bitmap, so it adds no quad but still moves x by its advance.
            if (g.w > 0 && g.h > 0) {
                // The lines hold at least 16,890 visible glyphs, or 67,560 vertices, so this scene
                // runs into a second group, unlike the arcs.
                s.newGroupIfFull(4);
                const size_t first = s.vertices.size();
                // bitmap_top counts upwards from the baseline while y grows downwards, hence the
                // subtraction: baseline 15 and top 12 put the quad's upper edge at 3.
                const float x0 = static_cast<float>(x + g.left), y0 = static_cast<float>(baseline - g.top);
                const float x1 = x0 + static_cast<float>(g.w), y1 = y0 + static_cast<float>(g.h);
                const float u0 = static_cast<float>(g.x) * texel, v0 = static_cast<float>(g.y) * texel;
                const float u1 = static_cast<float>(g.x + g.w) * texel, v1 = static_cast<float>(g.y + g.h) * texel;
                s.vertices.push_back({x0, y0, u0, v0, 1, 1, 1, 1});
                s.vertices.push_back({x1, y0, u1, v0, 1, 1, 1, 1});
                s.vertices.push_back({x1, y1, u1, v1, 1, 1, 1, 1});
                s.vertices.push_back({x0, y1, u0, v1, 1, 1, 1, 1});
                // Corners run top left, top right, bottom right, bottom left; the two triangles
                // share the diagonal from 0 to 2.
                for (int k : {0, 1, 2, 0, 2, 3}) s.indices.push_back(s.local(first + static_cast<size_t>(k)));
            }
            x += g.advance;
        }
    }
    return s;
}

// One frame: the scene's data sent and drawn in pieces, flushed every `flush` elements.
double frame(const Scene& s, GLuint vbo, GLuint ibo, int piece, int flush) {
    const auto start = std::chrono::steady_clock::now();
    glClear(GL_COLOR_BUFFER_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(s.vertices.size() * sizeof(Vertex)), s.vertices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(s.indices.size() * sizeof(GLushort)),
                    s.indices.data());
    int sinceFlush = 0;
    for (size_t g = 0; g < s.groupVertex.size(); ++g) {
        // Indices count from the group's first vertex, so the attribute pointers are moved to that
        // vertex for each group. They refer to the buffer bound to GL_ARRAY_BUFFER at the time of
        // the call.
        const size_t base = s.groupVertex[g] * sizeof(Vertex);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(base));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(base + 8));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(base + 16));
        const size_t end = g + 1 < s.groupIndex.size() ? s.groupIndex[g + 1] : s.indices.size();
        for (size_t done = s.groupIndex[g]; done < end; done += static_cast<size_t>(piece)) {
            // The last draw of a group takes what is left: a full text group has 16,384 quads or
            // 98,304 indices, which makes 96 draws of 1,020 and one of 384.
            const int count = static_cast<int>(std::min(static_cast<size_t>(piece), end - done));
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(done * sizeof(GLushort)));
            // The count runs on across groups; with the defaults a flush follows every 48th full
            // draw.
            sinceFlush += count;
            if (sinceFlush >= flush) {
                glFlush();
                sinceFlush = 0;
            }
        }
    }
    // Blocks until the GPU is done, so the time covers the drawing and not just the submission of
    // commands.
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// frames must be at least 1, or there would be no time to pick. For an even number it takes the
// upper of the two middle values: of 40 sorted times, the one at index 20.
double median(const Scene& s, GLuint prog, int frames, int piece, int flush) {
    glUseProgram(prog);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    // Storage is allocated once without data; each frame then overwrites it in full.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.vertices.size() * sizeof(Vertex)), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.indices.size() * sizeof(GLushort)), nullptr,
                 GL_DYNAMIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    std::vector<double> times;
    for (int f = 0; f < frames + 5; ++f) {
        const double ms = frame(s, buffers[0], buffers[1], piece, flush);
        if (f >= 5) times.push_back(ms);  // the first five compile and warm up
    }
    glDeleteBuffers(2, buffers);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 40, piece = 1020, flush = 48960;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        const int value = std::atoi(argv[i + 1]);
        // atoi gives 0 for text that is not a number, so such values are refused here too.
        if (value <= 0) die("option values are positive numbers");
        if (opt == "--frames") frames = value;
        else if (opt == "--piece") piece = value - value % 3;
        else if (opt == "--flush") flush = value;
        else die("options: --frames N --piece N --flush N");
    }
    makeContext();
    // Takes its alpha from g_Alpha alone; the alpha in the vertices is not used.
    const GLuint fill = program(
        "precision highp float; uniform float g_Alpha; varying vec2 v_texcoord; varying vec4 v_color;"
        "void main() { gl_FragColor = vec4(v_color.rgb * g_Alpha, g_Alpha); }");
    const GLuint image = program(
        "precision highp float; uniform sampler2D g_Tex0; uniform float g_Alpha; varying vec2 v_texcoord;"
        "varying vec4 v_color; void main() { gl_FragColor = texture2D(g_Tex0, v_texcoord) * g_Alpha; }");
    for (GLuint p : {fill, image}) {
        // glUniform calls act on the current program, so each is made current before its alpha is
        // set.
        glUseProgram(p);
        glUniform1f(glGetUniformLocation(p, "g_Alpha"), 1.f);
    }
    // Relies on the loop having left image as the current program. Unit 0 is where the atlas is
    // bound below.
    glUniform1i(glGetUniformLocation(image, "g_Tex0"), 0);
    std::printf("arcs %.3f\n", median(arcs(), fill, frames, piece, flush));
    GLuint atlas = 0;
    const Scene text = texts(&atlas);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas);
    std::printf("fillText %.3f\n", median(text, image, frames, piece, flush));
    return 0;
}
