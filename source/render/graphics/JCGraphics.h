#pragma once
// The render side of one script graphics object: a retained list of drawing commands
// that its dispatcher (JCGraphicsCmdDispath) fills as the script sends them, replayed
// through a canvas 2D context, at an offset the node gives, every time a node that
// shows it is drawn. Text commands keep their glyphs (JCGraphicsWordInfo) between
// replays. The list tells its nodes when to repaint, and whether it is one image only,
// which nodes then draw directly without replaying the list.
//
// Drawing operations take a type selector: -3 draws nothing, -1 only strokes, -2 only
// fills, any other value fills and then strokes. Render thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/JCMemClass.h"
#include "render/JCRenderManagers.h"
#include "render/geometry/Matrix32.h"

namespace omsa {

class JCFontManager;
class JCGraphicsCmdDispath;
class JCGraphicsWordInfo;
class JCHtml5Context;
class JCNode2D;
class JCTextManager;

class JCGraphics {
public:
    // The one image of a list in the single-image state.
    struct SingleImage {
        float sx = 0, sy = 0, sw = 0, sh = 0;
        float dx = 0, dy = 0, dw = 0, dh = 0;
        float alpha = 1;
        int32_t canvas = 0;
    };

    // The command list grows by this many bytes, and pads its strings and arrays to 4.
    static constexpr unsigned kListStep = 256;
    // Text baseline type 3 puts the text's y at its middle; any other type at its top.
    static constexpr int kBaselineMiddle = 3;

    JCGraphics(int id, const JCRenderManagers& managers, int textBaseLineType);
    ~JCGraphics();
    JCGraphics(const JCGraphics&) = delete;
    JCGraphics& operator=(const JCGraphics&) = delete;

    // Replays the list into the context with the offset (x, y).
    void renderGraphics(JCHtml5Context* context, float x, float y);
    // Appends the bounding points of the list's shapes under matrix, as x, y pairs; the
    // stack holds the matrices of the list's save records.
    void getCmdPoints(std::vector<float>& points, std::vector<Matrix32>& stack, Matrix32& matrix);

    // ---- Replay operations (o is the offset of the replay) ----
    void alpha(float a);
    void rotate(float angle, float px, float py);
    void transform(float a, float b, float c, float d, float tx, float ty);
    void scale(float sx, float sy, float px, float py);
    void translate(float tx, float ty);
    void save();
    void restore();
    void clipRect(float x, float y, float w, float h);
    void blendMode(int mode);
    void fillText(float x, float y, int align);
    void fillBorderText(float x, float y, float borderWidth, int align);
    void drawRect(float x, float y, float w, float h, uint32_t fill, uint32_t stroke, float lineWidth, int type);
    void drawCircle(float x, float y, float r, uint32_t fill, uint32_t stroke, float lineWidth, int type);
    // The angles in degrees.
    void drawPie(float x, float y, float r, float start, float end, uint32_t fill, uint32_t stroke, float lineWidth,
                 int type);
    void drawImage(int id, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh, float alpha,
                   int canvas);
    void drawImageM(int id, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh, float a,
                    float b, float c, float d, float tx, float ty, float alpha, int canvas);
    // points: n floats, (x, y) pairs added to the destination; an odd last value is
    // ignored.
    void drawImageS(int id, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh,
                    int canvas, const float* points, int n);
    // Draws the particle template in that slot at the offset; -1 draws nothing.
    void drawParticle(int templateId);
    void drawPoly(float x, float y, uint32_t fill, uint32_t stroke, float lineWidth, const float* points, int n,
                  int type);
    // data: length bytes of path words (0 moveTo x y, 1 lineTo x y, 2 arcTo x1 y1 x2 y2 r,
    // 3 closePath), each point moved by o + (x, y).
    void drawPath(float x, float y, uint32_t fill, const uint8_t* data, int length, bool doFill);
    void drawPath(float x, float y, uint32_t fill, uint32_t stroke, int join, int cap, int miter, float lineWidth,
                  const uint8_t* data, int length, bool doFill);
    void drawLine(float x1, float y1, float x2, float y2, uint32_t colour, float lineWidth);
    void drawLine(float x, float y, uint32_t colour, float lineWidth, const float* points, int n);
    void drawCurves(float x, float y, uint32_t colour, float lineWidth, const float* points, int n);
    // v: ten floats; the pattern's rectangle, its origin and the rectangle filled.
    void fillImage(int id, int patternType, const float* v);
    // k: seven integers in the order the canvas takes them; m: the matrix floats.
    void setSkinMesh(const int32_t* k, const float* m);

    // ---- Save-time operations (called by the dispatcher) ----
    void setTextInfo(const std::string& text, const std::string& font, int colour);
    void replaceTextColor(int colour);
    void replaceText(const std::string& text);
    void clear();
    void removeDrawImageFlag();
    void setDrawImageFlag(int id, float sx, float sy, float sw, float sh, float dx, float dy, float dw, float dh,
                          float alpha, int canvas);
    void repaint();
    // The colour a new text command takes: the replaced colour while one is set.
    int getTextColorOverride(int own) const { return m_nTextColorSet != 0 ? m_nTextColor : own; }

    // ---- Nodes that show the list ----
    void notifyAttachTo(JCNode2D* node);
    void notifyDetachFrom(JCNode2D* node);
    // Lets every node drop the list and empties it; the destructor runs it.
    void destory();

    int getID() const { return m_nID; }
    JCMemClass* getCmdList() const { return m_pCmdList.get(); }
    int32_t getSingleImageID() const { return m_nSingleImageID; }
    const SingleImage* getSingleImage() const { return m_pSingleImage.get(); }
    int32_t getTextBaseLineType() const { return m_nTextBaseLineType; }
    const std::vector<std::unique_ptr<JCGraphicsWordInfo>>& getWordInfos() const { return m_vWordInfos; }
    const std::vector<JCNode2D*>& getAttachedNodes() const { return m_vNodes; }
    JCHtml5Context* getContext() const { return m_pContext; }
    float getOffsetX() const { return m_fOffsetX; }
    float getOffsetY() const { return m_fOffsetY; }

    JCGraphicsCmdDispath* m_pDispath = nullptr;

private:
    // Fill and stroke of the current path by type.
    void fillAndStroke(uint32_t fill, uint32_t stroke, float lineWidth, int type);
    // The path words of drawPath appended to the current path, moved by (x, y).
    void addPathData(float x, float y, const uint8_t* data, int length);
    void drawText(float x, float y, int align);
    void drawOneImage(int id, int canvas, float sx, float sy, float sw, float sh, float dx, float dy, float dw,
                      float dh);

    JCHtml5Context* m_pContext = nullptr;
    int32_t m_nID;
    std::unique_ptr<JCMemClass> m_pCmdList;
    float m_fOffsetX = 0.f;
    float m_fOffsetY = 0.f;
    int32_t m_nTextColor = 0;
    int32_t m_nTextColorSet = 0;
    int32_t m_nSingleImageID = -1;
    int32_t m_nCmdCount = 0;
    std::unique_ptr<SingleImage> m_pSingleImage;
    JCFontManager* m_pFontManager;
    JCTextManager* m_pTextManager;
    int32_t m_nTextBaseLineType;
    std::vector<std::unique_ptr<JCGraphicsWordInfo>> m_vWordInfos;
    int32_t m_nNextWord = 0;
    std::vector<JCNode2D*> m_vNodes;
};

}  // namespace omsa
