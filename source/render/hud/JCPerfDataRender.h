#pragma once
// Draws the performance display over the frame: a translucent graph of 800 x 200 HUD
// pixels at (100, 300) on a virtual 800 x 600 screen stretched over the viewport, grid
// lines, and every registered series (JCPerfHUD) in registration order. It draws with
// its own small program and its own pool of vertex buffers, and puts back the GL state
// it touched: vertex attribute 0, the program and the array-buffer binding.
//
// Coordinates: series draw in graph units, x to the right from the graph's left edge and
// y up from its bottom; the graph point (x, y) is the HUD pixel (left + x, top + graph
// height - y), and the HUD pixel (X, Y) the GL position (2X / screen width - 1,
// 1 - 2Y / screen height).
//
// Render thread only, with the GL context current.
#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "render/gpu/JCVBOManager.h"
#include "render/hud/perfBarData.h"

namespace omsa {

class JCPerfDataRender {
public:
    // Points of one line batch, records of one bar batch.
    static constexpr int kLineBatch = 101;
    // The most points one line draws and the most vertices one bar batch sends.
    static constexpr int kMaxLinePoints = 1000;
    static constexpr int kMaxBarVertices = 994;
    // A bar batch is sent before a box that would start at this vertex or later.
    static constexpr int kBarFlushAt = 988;
    // The bar graph shows this many milliseconds before the draw.
    static constexpr double kBarWindowMs = 1670.0;

    static const char* const kVertexSource;
    static const char* const kFragmentSource;

    JCPerfDataRender();
    ~JCPerfDataRender();
    JCPerfDataRender(const JCPerfDataRender&) = delete;
    JCPerfDataRender& operator=(const JCPerfDataRender&) = delete;

    // Draws the whole display: background, grid and every series.
    void drawData();

    // A line through count points in graph units, in colour 0xAARRGGBB; nothing for fewer
    // than 2 points, at most kMaxLinePoints of them are drawn.
    void draw2DLines(const float* points, int count, uint32_t colour);
    // A filled rectangle in HUD pixels relative to the graph's top-left corner, y down.
    void draw2DRect(uint32_t colour, float x, float y, float width, float height);
    // Columns of the bar records (oldest first) that lie within the last kBarWindowMs.
    void drawAsBarGraph(const perfBarData::Record* records, int count, float scale, uint32_t colour,
                        float barWidth);

    // Builds the program when there is none. The position attribute is bound to
    // location 0 and the colour uniform's location is asked for.
    void validateGPUShader();
    // Deletes the program and both shaders.
    void releaseGPUShader();
    // Drops every GL object; the next draw builds them again.
    void invalidGLRes();

    GLuint getProgram() const { return m_nProgram; }
    // The time of the running draw, milliseconds.
    double getNow() const { return m_tmNow; }

    JCVBOManager m_kVBOManager;
    int32_t m_nTop = 300;
    int32_t m_nLeft = 100;
    std::string m_sVS;
    std::string m_sPS;
    GLuint m_nVS = 0;
    GLuint m_nPS = 0;
    GLuint m_nProgram = 0;
    double m_tmNow = 0;
    int32_t m_nGraphWidth = 800;
    int32_t m_nGraphHeight = 200;
    int32_t m_nScreenWidth = 800;
    int32_t m_nScreenHeight = 600;

private:
    // Graph units to GL positions, written as x, y pairs into out.
    void graphToGL(float x, float y, float* out) const;
    void hudToGL(float x, float y, float* out) const;
    // Uploads count positions into a fresh pool buffer, points attribute 0 at it and
    // draws them as mode in colour; false when no buffer could be had.
    bool drawPositions(const float* positions, int count, GLenum mode, uint32_t colour);
    void setColour(uint32_t colour);

    GLint m_nColorLocation = -1;
    // Positions of the primitive being sent; filled anew for each one.
    float m_vLinePositions[kMaxLinePoints * 2];
    float m_vBarPositions[kMaxBarVertices * 2];
};

}  // namespace omsa
