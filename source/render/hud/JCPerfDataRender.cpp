/*
 * Draws a performance graph with plain GLES2 calls in the middle of a frame that belongs to other
 * code. drawData saves the GL state, makes sure the program exists, draws background and grid,
 * then hands itself to JCPerfHUD::drawSeries before putting the state back. Lines, rectangles and
 * bars are first converted to GL positions on the CPU and then sent through drawPositions, which
 * takes a buffer from the pool for each draw call. The drawing methods rely on the program and
 * attribute 0 that drawData has set up.
 */
#include "render/hud/JCPerfDataRender.h"

#include <algorithm>

#include "common/util/JCTime.h"
#include "common/util/Log.h"
#include "render/hud/JCPerfHUD.h"

namespace omsa {

const char* const JCPerfDataRender::kVertexSource =
    "\nattribute vec3 g_Position;\nvoid main(){\n    gl_Position = vec4(g_Position.x, g_Position.y, g_Position.z, 1.0);\n}";
const char* const JCPerfDataRender::kFragmentSource =
    "\nprecision mediump float;\nuniform vec4 color;\nvoid main(){\n    gl_FragColor = color;\n}";

namespace {

// The grid's horizontal lines: graph height and colour.
struct GridLine {
    float y;
    uint32_t colour;
};
constexpr GridLine kGrid[] = {{0.f, 0xff336633}, {10.f, 0xff336633},  {16.f, 0xff663333},
                              {50.f, 0xff336633}, {100.f, 0xff336633}, {167.f, 0xff442222}};
constexpr uint32_t kBackground = 0x66000000;
// A frame at 60 frames a second, added on top of the next record's box.
constexpr float kFrameMs = 16.6667f;

// Attribute 0 and the bindings the display changes, as they were before it drew.
struct SavedState {
    GLint enabled = 0, size = 4, type = GL_FLOAT, normalized = 0, stride = 0, buffer = 0;
    void* pointer = nullptr;
    GLint program = 0, arrayBuffer = 0;

    void save() {
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    }

    void restore() const {
        // The pointer belongs to the buffer that was bound when it was set.
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer));
        glVertexAttribPointer(0, size, static_cast<GLenum>(type), normalized ? GL_TRUE : GL_FALSE, stride, pointer);
        // drawData turns the array on, so it only has to be turned off again if it was off before.
        if (!enabled) glDisableVertexAttribArray(0);
        glUseProgram(static_cast<GLuint>(program));
        // This comes last because glVertexAttribPointer above needed the attribute's own buffer on
        // the same binding point.
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    }
};

GLuint compileShader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

JCPerfDataRender::JCPerfDataRender() : m_sVS(kVertexSource), m_sPS(kFragmentSource) {}

JCPerfDataRender::~JCPerfDataRender() {
    m_kVBOManager.freeGLResource();
    releaseGPUShader();
}

void JCPerfDataRender::validateGPUShader() {
    if (m_nProgram != 0) return;
    m_nVS = compileShader(GL_VERTEX_SHADER, m_sVS.c_str());
    m_nPS = compileShader(GL_FRAGMENT_SHADER, m_sPS.c_str());
    m_nProgram = glCreateProgram();
    glAttachShader(m_nProgram, m_nVS);
    glAttachShader(m_nProgram, m_nPS);
    // The drawing code feeds the position through attribute 0: make it so rather than
    // hope the linker chose it.
    glBindAttribLocation(m_nProgram, 0, "g_Position");
    // An attribute binding takes effect only at the next link, and uniform locations exist only
    // after it, so the order bind, link, query has to stay.
    glLinkProgram(m_nProgram);
    m_nColorLocation = glGetUniformLocation(m_nProgram, "color");
}

void JCPerfDataRender::releaseGPUShader() {
    if (m_nProgram == 0) return;
    glDeleteProgram(m_nProgram);
    glDeleteShader(m_nVS);
    glDeleteShader(m_nPS);
    // A zero program is what makes validateGPUShader build everything again.
    m_nProgram = m_nVS = m_nPS = 0;
    m_nColorLocation = -1;
}

void JCPerfDataRender::invalidGLRes() {
    m_kVBOManager.freeGLResource();
    releaseGPUShader();
}

void JCPerfDataRender::drawData() {
    // Read once per draw, so the bar graphs of one frame share the same time window.
    m_tmNow = tmGetCurms();
    SavedState saved;
    // Has to run before the first GL call that changes the program, attribute 0 or the array
    // buffer.
    saved.save();

    validateGPUShader();
    glUseProgram(m_nProgram);
    glEnableVertexAttribArray(0);

    draw2DRect(kBackground, 0.f, 0.f, static_cast<float>(m_nGraphWidth), static_cast<float>(m_nGraphHeight));
    for (const GridLine& line : kGrid) {
        const float points[4] = {0.f, line.y, static_cast<float>(m_nGraphWidth), line.y};
        draw2DLines(points, 2, line.colour);
    }
    JCPerfHUD::drawSeries(this);

    saved.restore();
}

void JCPerfDataRender::graphToGL(float x, float y, float* out) const {
    // The graph's origin (0, 0) is HUD pixel (100, 500) with the default layout, which hudToGL
    // maps to about (-0.75, -0.667).
    hudToGL(static_cast<float>(m_nLeft) + x, static_cast<float>(m_nTop + m_nGraphHeight) - y, out);
}

void JCPerfDataRender::hudToGL(float x, float y, float* out) const {
    out[0] = 2.f * x / static_cast<float>(m_nScreenWidth) - 1.f;
    out[1] = 1.f - 2.f * y / static_cast<float>(m_nScreenHeight);
}

void JCPerfDataRender::setColour(uint32_t colour) {
    // Sets a uniform of the program in use, so glUseProgram must come first. 0xff336633 becomes
    // (0.2, 0.4, 0.2, 1).
    glUniform4f(m_nColorLocation, static_cast<float>((colour >> 16) & 0xff) / 255.f,
                static_cast<float>((colour >> 8) & 0xff) / 255.f, static_cast<float>(colour & 0xff) / 255.f,
                static_cast<float>(colour >> 24) / 255.f);
}

bool JCPerfDataRender::drawPositions(const float* positions, int count, GLenum mode, uint32_t colour) {
    const GLuint vbo = m_kVBOManager.GetVBO();
    if (vbo < 1) return false;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Writes into storage the buffer must already have: count * 8 bytes, up to 8000 for a full
    // line of 1000 points.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * 2 * sizeof(float), positions);
    // With a buffer bound the null pointer means offset 0. Only x and y are supplied; GL fills the
    // shader's z with 0.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    setColour(colour);
    glDrawArrays(mode, 0, count);
    return true;
}

void JCPerfDataRender::draw2DLines(const float* points, int count, uint32_t colour) {
    if (count < 2) return;
    // The positions array holds kMaxLinePoints pairs; points beyond that are dropped from the end
    // of the line.
    const int n = std::min(count, kMaxLinePoints);
    for (int i = 0; i < n; ++i) graphToGL(points[2 * i], points[2 * i + 1], &m_vLinePositions[2 * i]);
    if (!drawPositions(m_vLinePositions, n, GL_LINE_STRIP, colour)) {
        LOGE("JCPerfDataRender::draw2DLines error, createvbo error!");
    }
}

void JCPerfDataRender::draw2DRect(uint32_t colour, float x, float y, float width, float height) {
    const float left = static_cast<float>(m_nLeft), top = static_cast<float>(m_nTop);
    // The corners run round the rectangle from the top left, the order a triangle fan needs.
    float corners[8];
    hudToGL(left + x, top + y, &corners[0]);
    hudToGL(left + x + width, top + y, &corners[2]);
    hudToGL(left + x + width, top + y + height, &corners[4]);
    hudToGL(left + x, top + y + height, &corners[6]);
    if (!drawPositions(corners, 4, GL_TRIANGLE_FAN, colour)) {
        LOGE("JCPerfDataRender::draw2DRect error, createvbo error!");
    }
}

void JCPerfDataRender::drawAsBarGraph(const perfBarData::Record* records, int count, float scale, uint32_t colour,
                                      float barWidth) {
    if (count < 2) return;
    const double start = m_tmNow - kBarWindowMs;
    const float graphWidth = static_cast<float>(m_nGraphWidth);
    // The default is 800 / 100.2 - 2, about 5.98. Records 16.67 ms apart stand about 7.98 units
    // apart, which leaves a gap of 2 between columns.
    float w = barWidth > 0.f ? barWidth : graphWidth / 100.2f - 2.f;
    if (w < 2.f) w = 2.f;

    int vertices = 0;
    auto flush = [&] {
        if (vertices > 0 && !drawPositions(m_vBarPositions, vertices, GL_TRIANGLES, colour)) {
            LOGE("JCPerfDataRender::draw2DLines error, createvbo error!");
        }
        // Reset even when no buffer was had: that batch is lost, but the next box starts at the
        // front of the array.
        vertices = 0;
    };
    // One box of the column at x, from y0 up to y1 in graph units, at least a pixel tall.
    auto box = [&](float x, float y0, float y1) {
        // Boxes take 6 vertices, so a batch grows to 990 and is sent before the next box; the
        // array's 994 places are never exceeded.
        if (vertices >= kBarFlushAt) flush();
        // Also catches a top that lies below its bottom, which a long gap between records can
        // produce.
        if (y1 - y0 < 1.f) y1 = y0 + 1.f;
        const float corners[6][2] = {{x, y0}, {x + w, y0}, {x + w, y1}, {x, y0}, {x + w, y1}, {x, y1}};
        for (const auto& c : corners) {
            graphToGL(c[0], c[1], &m_vBarPositions[2 * vertices]);
            ++vertices;
        }
    };
    for (int i = 0; i < count; ++i) {
        const perfBarData::Record& r = records[i];
        // Older records would land left of the graph's edge.
        if (r.m_dTime < start) continue;
        // The last record has no successor and stands in for it, with a time difference of 0.
        const perfBarData::Record& next = i + 1 < count ? records[i + 1] : r;
        // The window's 1670 ms span the graph's width: a record 835 ms old lands at x = 400 of
        // 800.
        const float x = static_cast<float>((r.m_dTime - start) * graphWidth / kBarWindowMs);
        box(x, r.m_fStart * scale, (r.m_fStart + r.m_fLength) * scale);
        // At scale 1, with records 16 ms apart that both start at 2 and last 5, the first box
        // covers 2 to 7 and this one 18 to 23.67.
        box(x, (static_cast<float>(next.m_dTime - r.m_dTime) + next.m_fStart) * scale,
            (next.m_fStart + next.m_fLength + kFrameMs) * scale);
    }
    flush();
}

}  // namespace omsa
