// 10000 textured 8 x 8 quads a frame into a 256 x 256 framebuffer, on Mesa's GL, with
// the built-in image program ("shaders/todevVS.glsl" and "shaders/drawImagePS.glsl" of
// the sample bundle) and one 64 x 64 texture:
//   Mesh2DRender: each quad pushed through JCBrennMesh2D::pushElements with its own
//   material from the pool (all of one key, so they batch), then one render, which
//   uploads the streams and draws the groups (two: a group takes no more quads once
//   past 32768 vertices).
//   RawGL: the reference, the same vertices and indices prepared beforehand, sent with
//   one glBufferSubData each and drawn with one glDrawElements, the attribute pointers,
//   texture and uniforms set by hand.
// Both end each frame with glFinish.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/util/Log.h"
#include "oskit/GlView.h"
#include "render/gpu/JCBrennMesh2D.h"
#include "render/gpu/JCMaterial.h"
#include "render/gpu/JCMaterialManager.h"
#include "render/gpu/JCNamedData.h"
#include "render/codecs/BitmapData.h"
#include "render/gpu/JCGpuProgram.h"
#include "render/gpu/JCGpuProgramTemplate.h"
#include "render/gpu/JCTexture.h"
#include "support/BundleText.h"

namespace {

constexpr int kQuads = 10000;
constexpr int kSide = 256;
constexpr int kTexture = 64;
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

// What both sides draw: the view, the texture, the program and the quads' vertices.
struct Scene {
    explicit Scene(benchmark::State& state) {
        omsa::g_nDebugLevel = 1;  // errors only
        std::string error;
        view = oskit::GlView::create({.width = kSide, .height = kSide}, &error);
        if (!view) {
            state.SkipWithError(error.c_str());
            return;
        }
        view->bindDrawable();
        glEnable(GL_BLEND);
        std::vector<uint8_t> pixels(static_cast<size_t>(kTexture) * kTexture * 4);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(i * 7);
        omsa::BitmapData bitmap;
        bitmap.m_nWidth = bitmap.m_nHeight = kTexture;
        bitmap.m_fTextureWidth = bitmap.m_fTextureHeight = kTexture;
        bitmap.m_pImageData = reinterpret_cast<char*>(pixels.data());
        bitmap.m_bPremultiplyAlpha = true;
        texture = std::make_unique<omsa::JCTexture>(nullptr, omsa::TEXTURE_TYPE_IMAGE, kTexture, kTexture, GL_RGBA, nullptr);
        texture->mergeBitmapDataToTexture(&bitmap, omsa::BOARDER_TYPE_NO, 0, 0);
        bitmap.m_pImageData = nullptr;
        const std::string vs = omsa_test::bundleText("shaders/todevVS.glsl");
        const std::string ps = omsa_test::bundleText("shaders/drawImagePS.glsl");
        owner = std::make_unique<omsa::JCGpuProgramTemplate>(vs.c_str(), ps.c_str());
        program = owner->getInst("", 0);
        if (program->getGpuProgram() == 0) state.SkipWithError("the image program does not build");
        // Quads on a grid that wraps around the framebuffer, texture coordinates of a
        // quarter of the texture.
        vertices.reserve(static_cast<size_t>(kQuads) * 32);
        for (int q = 0; q < kQuads; ++q) {
            const float x = static_cast<float>((q * 8) % (kSide - 8)), y = static_cast<float>((q * 8 / (kSide - 8) * 3) % (kSide - 8));
            const float corners[4][4] = {{x, y, 0, 0}, {x + 8, y, 0.25f, 0}, {x + 8, y + 8, 0.25f, 0.25f}, {x, y + 8, 0, 0.25f}};
            for (const auto& c : corners) {
                vertices.insert(vertices.end(), c, c + 4);
                vertices.insert(vertices.end(), {1, 1, 1, 1});
            }
        }
    }
    ~Scene() {
        if (view) {
            owner.reset();
            texture.reset();
        }
    }

    std::unique_ptr<oskit::GlView> view;
    std::unique_ptr<omsa::JCTexture> texture;
    std::unique_ptr<omsa::JCGpuProgramTemplate> owner;
    omsa::JCGpuProgram* program = nullptr;
    std::vector<float> vertices;
};

// The canvas's value block: the canvas size at 0, "mmat" at 8, "g_Alpha" at 264.
struct Canvas {
    Canvas() {
        table.add("g_DevInfo", 0, 11, 1, 0).add("mmat", 8, 14, 1, 0).add("g_Alpha", 264, 7, 1, 0);
        values[0] = values[1] = kSide;
        for (int i = 0; i < 4; ++i) values[2 + i * 5] = 1.f;
        values[66] = 1.f;
    }
    omsa::JCNamedData table;
    alignas(16) float values[80] = {};
};

void Mesh2DRender(benchmark::State& state) {
    Scene scene(state);
    if (!scene.view) return;
    Canvas canvas;
    omsa::JCBrennMesh2D mesh;
    mesh.setNamedData(omsa::JCMaterial().getNamedData(), &canvas.table);
    omsa::JCMaterialManager materials;
    auto frame = [&] {
        for (int q = 0; q < kQuads; ++q) {
            omsa::JCMaterial* m = materials.getMaterial();
            m->setShaderProgram(scene.program);
            m->setDrawImageShaderParam(scene.texture.get(), 1.f, 0);
            mesh.pushElements(1, m, 4, &scene.vertices[static_cast<size_t>(q) * 32], 128, kQuadIndices, 12, false);
        }
        mesh.render(reinterpret_cast<char*>(canvas.values));
        materials.reset();
        glFinish();
    };
    frame();  // the streams, the GL buffers and the links reach their size
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * kQuads);
    mesh.freeGLResource();
}

void RawGL(benchmark::State& state) {
    Scene scene(state);
    if (!scene.view) return;
    std::vector<uint16_t> indices;
    for (int q = 0; q < kQuads; ++q) {
        for (uint16_t i : kQuadIndices) indices.push_back(static_cast<uint16_t>(q * 4 + i));
    }
    const GLuint program = scene.program->getGpuProgram();
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(scene.vertices.size() * sizeof(float));
    const GLsizeiptr indexBytes = static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t));
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, nullptr, GL_DYNAMIC_DRAW);
    const GLint position = glGetAttribLocation(program, "position");
    const GLint texcoord = glGetAttribLocation(program, "texcoord");
    const GLint mmat = glGetUniformLocation(program, "mmat");
    const GLint devInfo = glGetUniformLocation(program, "g_DevInfo");
    const GLint alpha = glGetUniformLocation(program, "g_Alpha");
    const GLint sampler = glGetUniformLocation(program, "g_Tex0");
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float size[4] = {kSide, kSide, 1, 0};
    auto frame = [&] {
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, scene.vertices.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, indices.data());
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(program);
        glEnableVertexAttribArray(static_cast<GLuint>(position));
        glVertexAttribPointer(static_cast<GLuint>(position), 2, GL_FLOAT, GL_FALSE, 32, nullptr);
        glEnableVertexAttribArray(static_cast<GLuint>(texcoord));
        glVertexAttribPointer(static_cast<GLuint>(texcoord), 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(8));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, scene.texture->getGpuTexture());
        glUniform1i(sampler, 0);
        glUniformMatrix4fv(mmat, 1, GL_FALSE, identity);
        glUniform4fv(devInfo, 1, size);
        glUniform1f(alpha, 1.f);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    };
    frame();
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * kQuads);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
}

// The fastest of the repetitions: on a shared machine the least disturbed run.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(Mesh2DRender)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ComputeStatistics("min", fastest);
BENCHMARK(RawGL)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ComputeStatistics("min", fastest);
