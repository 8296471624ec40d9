// The WebGL dispatcher against the same GL calls made directly, on one Mesa context:
//   SmallDraws: 2,000 draw calls a frame, each a uniform4f and a drawArrays of one small
//   triangle, 256 x 256 view. WebGL plays the records a script would have written (made
//   once; the read position is rewound every frame); RawGL makes the calls in a loop.
//   Sprites (when the anchors' scene is at hand): the anchors' 10,000 textured 32 x 32
//   sprites at 1024 x 768, one bufferData of the frame's vertices and drawElements of
//   170 quads each, as ../shared/anchors/gl/gl_quads.cpp --modes chunk170 draws them,
//   into a colour buffer without depth or stencil, like the anchor's.
// Every frame ends with glFinish. Goals: WebGL within 1.5x of RawGL for SmallDraws and
// 1.3x for Sprites.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/JCMemClass.h"
#include "common/util/Log.h"
#include "oskit/GlView.h"
#include "render/gpu/JCDepthStencilDetach.h"
#include "render/webgl/JCWebGLRender.h"
#include "render/webgl/WebGLRenderingContext.h"
#include "support/CmdRecords.h"
#ifdef OMSA_ANCHORS_SPRITES
#include OMSA_ANCHORS_SPRITES
#endif

namespace {

// Records of the WebGL dispatcher, as a script's encoder writes them.
constexpr int32_t kGl = 1;
using Records = omsa_test::CmdRecords;
using omsa::JCWebGLCmd;

// Plays the whole batch from its start, the way the dispatcher table does.
void play(Records& r, omsa::JCWebGLRender& d) {
    r.stream().m_nReadPos = 0;
    r.playTo(d);
}

constexpr const char* kSmallVS = "attribute vec2 a_pos; void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }";
constexpr const char* kSmallFS = "precision mediump float; uniform vec4 u_c; void main() { gl_FragColor = u_c; }";
constexpr int kSmallDraws = 2000;

struct View {
    explicit View(benchmark::State& state, int w, int h) {
        omsa::g_nDebugLevel = 1;
        std::string error;
        view = oskit::GlView::create({.width = w, .height = h}, &error);
        if (!view) {
            state.SkipWithError(error.c_str());
            return;
        }
        view->bindDrawable();
        layer = std::make_unique<omsa::WebGLRenderingContext>();
        webgl = std::make_unique<omsa::JCWebGLRender>(1, nullptr, nullptr, layer.get());
    }
    ~View() {
        webgl.reset();
        if (layer) layer->deleteAllGPURes();
    }
    std::unique_ptr<oskit::GlView> view;
    std::unique_ptr<omsa::WebGLRenderingContext> layer;
    std::unique_ptr<omsa::JCWebGLRender> webgl;
};

// Program 1 of two shaders, current, with its uniform or attribute locations in slots.
void program(Records& r, const char* vs, const char* fs, const std::vector<std::pair<const char*, int>>& uniforms,
             const std::vector<std::pair<const char*, int>>& attribs) {
    r.cmd(JCWebGLCmd::createShader).i(GL_VERTEX_SHADER).i(2).cmd(JCWebGLCmd::shaderSource).i(2).text(vs)
        .cmd(JCWebGLCmd::compileShader).i(2);
    r.cmd(JCWebGLCmd::createShader).i(GL_FRAGMENT_SHADER).i(3).cmd(JCWebGLCmd::shaderSource).i(3).text(fs)
        .cmd(JCWebGLCmd::compileShader).i(3);
    r.cmd(JCWebGLCmd::createProgram).i(1).cmd(JCWebGLCmd::attachShader).i(1).i(2)
        .cmd(JCWebGLCmd::attachShader).i(1).i(3).cmd(JCWebGLCmd::linkProgram).i(1).cmd(JCWebGLCmd::useProgram).i(1);
    for (const auto& [name, slot] : uniforms) r.cmd(JCWebGLCmd::getUniformLocation).i(1).i(slot).text(name);
    for (const auto& [name, slot] : attribs) r.cmd(JCWebGLCmd::getAttribLocation).i(1).i(slot).text(name);
}

float smallColor(int k) { return static_cast<float>(k % 256) / 255.f; }

void SmallDraws_WebGL(benchmark::State& state) {
    View v(state, 256, 256);
    if (!v.view) return;
    Records setup{kGl, true, 1 << 20};
    program(setup, kSmallVS, kSmallFS, {{"u_c", 50000}}, {{"a_pos", 50001}});
    const float tri[6] = {-0.05f, -0.05f, 0.05f, -0.05f, 0.f, 0.05f};
    setup.cmd(JCWebGLCmd::createBuffer).i(4).cmd(JCWebGLCmd::bindBuffer).i(GL_ARRAY_BUFFER).i(4)
        .cmd(JCWebGLCmd::bufferData_vector).i(GL_ARRAY_BUFFER).i(GL_STATIC_DRAW).counted(tri, 24);
    setup.cmd(JCWebGLCmd::vertexAttribPointer).i(50001).i(2).i(GL_FLOAT).i(0).i(8).i(0)
        .cmd(JCWebGLCmd::enableVertexAttribArray).i(50001);
    play(setup, *v.webgl);
    Records frame{kGl, true, 1 << 20};
    frame.cmd(JCWebGLCmd::clearColor).f(0.f).f(0.f).f(0.f).f(1.f).cmd(JCWebGLCmd::clear).i(GL_COLOR_BUFFER_BIT);
    for (int k = 0; k < kSmallDraws; ++k) {
        frame.cmd(JCWebGLCmd::uniform4f).i(50000).f(smallColor(k)).f(0.5f).f(0.2f).f(1.f);
        frame.cmd(JCWebGLCmd::drawArrays).i(GL_TRIANGLES).i(0).i(3);
    }
    for (auto _ : state) {
        play(frame, *v.webgl);
        glFinish();
    }
    state.counters["draws"] = kSmallDraws;
}

void SmallDraws_RawGL(benchmark::State& state) {
    View v(state, 256, 256);
    if (!v.view) return;
    Records setup{kGl, true, 1 << 20};
    program(setup, kSmallVS, kSmallFS, {{"u_c", 50000}}, {{"a_pos", 50001}});
    const float tri[6] = {-0.05f, -0.05f, 0.05f, -0.05f, 0.f, 0.05f};
    setup.cmd(JCWebGLCmd::createBuffer).i(4).cmd(JCWebGLCmd::bindBuffer).i(GL_ARRAY_BUFFER).i(4)
        .cmd(JCWebGLCmd::bufferData_vector).i(GL_ARRAY_BUFFER).i(GL_STATIC_DRAW).counted(tri, 24);
    setup.cmd(JCWebGLCmd::vertexAttribPointer).i(50001).i(2).i(GL_FLOAT).i(0).i(8).i(0)
        .cmd(JCWebGLCmd::enableVertexAttribArray).i(50001);
    play(setup, *v.webgl);
    const GLint color = v.webgl->getLocationTable().getRealLocation(50000);
    for (auto _ : state) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int k = 0; k < kSmallDraws; ++k) {
            glUniform4f(color, smallColor(k), 0.5f, 0.2f, 1.f);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glFinish();
    }
    state.counters["draws"] = kSmallDraws;
}

BENCHMARK(SmallDraws_WebGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SmallDraws_RawGL)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef OMSA_ANCHORS_SPRITES
constexpr int kW = 1024, kH = 768, kSprites = 10000, kChunk = 170;
constexpr const char* kSpriteVS =
    "attribute vec2 a_pos; attribute vec2 a_uv; uniform vec2 u_scale; varying vec2 v_uv;"
    "void main() { v_uv = a_uv; gl_Position = vec4(a_pos * u_scale + vec2(-1.0, 1.0), 0.0, 1.0); }";
constexpr const char* kSpriteFS =
    "precision mediump float; varying vec2 v_uv; uniform sampler2D u_tex;"
    "void main() { gl_FragColor = texture2D(u_tex, v_uv); }";

// The anchor draws into a colour buffer alone: the view's depth and stencil buffers,
// which the scene never tests, are off while it runs (Mesa rasterises plain quads
// without them on a much faster path).
struct ColourOnly {
    ColourOnly() { off.detach(); }
    omsa::JCDepthStencilDetach off;
};

// The scene's set-up through records: program, atlas texture, buffers and blending.
// The atlas has no image on the render side: a zero-filled texture is made, then its
// pixels are given with GL, which both sides share.
void spriteSetup(View& v) {
    Records r{kGl, true, 1 << 20};
    program(r, kSpriteVS, kSpriteFS, {{"u_scale", 50000}, {"u_tex", 50001}}, {{"a_pos", 50002}, {"a_uv", 50003}});
    r.cmd(JCWebGLCmd::uniform2f).i(50000).f(2.f / kW).f(-2.f / kH).cmd(JCWebGLCmd::uniform1i).i(50001).i(0);
    r.cmd(JCWebGLCmd::createTexture).i(5).cmd(JCWebGLCmd::activeTexture).i(GL_TEXTURE0)
        .cmd(JCWebGLCmd::bindTexture).i(GL_TEXTURE_2D).i(5);
    r.cmd(JCWebGLCmd::texImage2D_09).i(GL_TEXTURE_2D).i(0).i(GL_RGBA).i(bench::kTex).i(bench::kTex).i(0).i(GL_RGBA)
        .i(GL_UNSIGNED_BYTE).i(0)
        .i(0).i(-1);
    r.cmd(JCWebGLCmd::texParameteri).i(GL_TEXTURE_2D).i(GL_TEXTURE_MIN_FILTER).i(GL_LINEAR)
        .cmd(JCWebGLCmd::texParameteri).i(GL_TEXTURE_2D).i(GL_TEXTURE_MAG_FILTER)
        .i(GL_LINEAR);
    std::vector<uint32_t> idx(kSprites * 6);
    for (uint32_t q = 0; q < kSprites; ++q) {
        const uint32_t b = q * 4;
        const uint32_t six[6] = {b, b + 1, b + 2, b + 2, b + 1, b + 3};
        std::copy(six, six + 6, idx.begin() + q * 6);
    }
    r.cmd(JCWebGLCmd::createBuffer).i(6).cmd(JCWebGLCmd::bindBuffer).i(GL_ELEMENT_ARRAY_BUFFER).i(6);
    r.cmd(JCWebGLCmd::bufferData_vector).i(GL_ELEMENT_ARRAY_BUFFER).i(GL_STATIC_DRAW);
    r.counted(idx.data(), static_cast<int32_t>(idx.size() * 4));
    r.cmd(JCWebGLCmd::createBuffer).i(7).cmd(JCWebGLCmd::bindBuffer).i(GL_ARRAY_BUFFER).i(7)
        .cmd(JCWebGLCmd::bufferData_size).i(GL_ARRAY_BUFFER).i(GL_STREAM_DRAW).i(kSprites * 64);
    r.cmd(JCWebGLCmd::vertexAttribPointer).i(50002).i(2).i(GL_FLOAT).i(0).i(16).i(0)
        .cmd(JCWebGLCmd::enableVertexAttribArray).i(50002);
    r.cmd(JCWebGLCmd::vertexAttribPointer).i(50003).i(2).i(GL_FLOAT).i(0).i(16).i(8)
        .cmd(JCWebGLCmd::enableVertexAttribArray).i(50003);
    r.cmd(JCWebGLCmd::viewport).i(0).i(kW | kH << 16).cmd(JCWebGLCmd::enable).i(GL_BLEND)
        .cmd(JCWebGLCmd::blendFunc).i(GL_ONE | GL_ONE_MINUS_SRC_ALPHA << 16);
    play(r, *v.webgl);
    const std::vector<uint8_t> atlas = bench::make_atlas_premultiplied();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bench::kTex, bench::kTex, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());
}

void spriteVertices(const bench::Scene& scene, std::vector<float>& out) {
    out.resize(scene.s.size() * 16);
    const float inv = 1.f / bench::kTex, d = bench::kCell * inv;
    float* o = out.data();
    for (const bench::Sprite& b : scene.s) {
        const float x = static_cast<float>(b.x), y = static_cast<float>(b.y), x1 = x + 32, y1 = y + 32;
        const float u0 = static_cast<float>(b.cell % 8 * bench::kCell) * inv;
        const float v0 = static_cast<float>(b.cell / 8 * bench::kCell) * inv;
        const float q[16] = {x, y, u0, v0, x1, y, u0 + d, v0, x, y1, u0, v0 + d, x1, y1, u0 + d, v0 + d};
        std::memcpy(o, q, sizeof q);
        o += 16;
    }
}

void Sprites_WebGL(benchmark::State& state) {
    View v(state, kW, kH);
    if (!v.view) return;
    spriteSetup(v);
    const ColourOnly colourOnly;
    bench::Scene scene(kW, kH, kSprites);
    std::vector<float> vertices;
    Records frame{kGl, true, 1 << 20};
    for (auto _ : state) {
        // What the script writes each frame: its vertices and the draws.
        scene.step();
        spriteVertices(scene, vertices);
        frame.clear();
        frame.cmd(JCWebGLCmd::clearColor).f(0.2f).f(0.3f).f(0.4f).f(1.f).cmd(JCWebGLCmd::clear).i(GL_COLOR_BUFFER_BIT);
        frame.cmd(JCWebGLCmd::bufferData_vector).i(GL_ARRAY_BUFFER).i(GL_STREAM_DRAW).counted(vertices.data(),
                                                                  static_cast<int32_t>(vertices.size() * 4));
        for (int q = 0; q < kSprites; q += kChunk) {
            frame.cmd(JCWebGLCmd::drawElements).i(GL_TRIANGLES).i(std::min(kChunk, kSprites - q) * 6);
            frame.i(GL_UNSIGNED_INT).i(q * 24);
        }
        play(frame, *v.webgl);
        glFinish();
    }
}

void Sprites_RawGL(benchmark::State& state) {
    View v(state, kW, kH);
    if (!v.view) return;
    spriteSetup(v);
    const ColourOnly colourOnly;
    bench::Scene scene(kW, kH, kSprites);
    std::vector<float> vertices;
    for (auto _ : state) {
        scene.step();
        spriteVertices(scene, vertices);
        glClearColor(0.2f, 0.3f, 0.4f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * 4), vertices.data(), GL_STREAM_DRAW);
        for (int q = 0; q < kSprites; q += kChunk) {
            glDrawElements(GL_TRIANGLES, std::min(kChunk, kSprites - q) * 6, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(q) * 24));
        }
        glFinish();
    }
}

BENCHMARK(Sprites_WebGL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Sprites_RawGL)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
