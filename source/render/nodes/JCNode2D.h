#pragma once
// A 2D display node: position and size, a transform built from its style or set as a
// matrix, alpha, blend mode, background and border, colour filters, glow and blur, a
// mask node, a scroll rectangle, a retained graphics list, a canvas's recorded command
// list to replay, and an optional cache canvas into which its subtree is drawn once and then reused.
//
// Every operation that changes what the node must draw sets or clears a bit of its type
// mask, so drawing never inspects all properties: the mask selects a ready chain of
// render steps (JCNode2DRenderer).
//   1 image  2 alpha  4 transform  8 blend  16 canvas  32 colorFilter  64 mask  128 clip
//   256 style  512 graphics  1024 custom  2048 childs
// Render thread only.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/JCRenderManagers.h"
#include "render/nodes/JCNode.h"
#include "render/nodes/JCNodeStyle.h"
#include "render/geometry/Matrix32.h"
#include "render/geometry/Rectangle.h"

namespace omsa {

class JCCmdDispathManager;

class JCGraphics;
class JCHtml5Context;
class JCHtml5Render;
class JCMemClass;

enum CACHE_CANVAS_REASON : int32_t {
    CACHE_REASON_CACHEAS = 1,
    CACHE_REASON_FILTER = 2,
    CACHE_REASON_MASK = 4,
};

class JCNode2D : public JCNode {
public:
    enum TypeBit : int32_t {
        kImage = 1,
        kAlpha = 2,
        kTransform = 4,
        kBlend = 8,
        kCanvas = 16,
        kColorFilter = 32,
        kMask = 64,
        kClip = 128,
        kStyle = 256,
        kGraphics = 512,
        kCustom = 1024,
        kChilds = 2048,
    };
    // removeType's codes besides the type bits: the background and the border.
    static constexpr int kRemoveBackground = 129;
    static constexpr int kRemoveBorder = 130;

    // The first id a node's cache canvas takes in a script run: above every id the
    // script gives its own canvases.
    static constexpr int32_t kFirstCacheCanvasID = 0xFFFFFF;
    // The id the next cache canvas takes; each one made takes it and counts it up. The
    // renderer sets it back to kFirstCacheCanvasID when a new script run starts.
    static std::atomic<int32_t> m_nCreateCacheCanvasID;

    // managers and table are handed to every cache canvas the node makes; a null table
    // or canvas registry only means the cache canvas is not registered.
    JCNode2D(int id, const JCRenderManagers& managers, JCCmdDispathManager* table);
    ~JCNode2D() override;

    // How many nodes deep drawing and bounds go below the node they start at: a script
    // can chain nodes deeper than the stack holds. A node below is left out, and says so
    // in one log line.
    static constexpr int kMaxDepth = 1000;

    // ---- Tree ----
    void render(JCHtml5Context* context, float x, float y) override;
    // Draws the subtree into a canvas at (x, y), without the node's own position and
    // without clearing the repaint flag.
    void drawToCanvas(JCHtml5Render* canvas, float x, float y);
    void alpha(float a) override;
    void visible(bool v) override;
    void blendMode(int mode) override;

    // ---- Properties ----
    void size(float w, float h);
    void pos(float x, float y);
    void pivot(float x, float y);
    void scale(float x, float y);
    void skew(float xDegrees, float yDegrees);
    void rotate(float degrees);
    void transform(float a, float b, float c, float d, float tx, float ty);
    void setTransform(float, float, float, float, float, float) {}
    void bgColor(uint32_t colour);
    void border(uint32_t colour);
    void filter(float r, float g, float b, float a);
    void filterMatrix(const float* matrix16, const float* offsets4);
    void blurFilter(float blur);
    void glowFilter(uint32_t colour, float blur, float offsetX, float offsetY);
    void scrollRect(float x, float y, float w, float h);
    void optimizeScrollRect(bool on);
    // The node whose alpha masks this one; null removes it (the mask bit stays).
    void mask(JCNode2D* node);
    // The retained graphics list the node shows; null removes it. notifyOld tells the
    // list shown before that this node no longer shows it.
    void graphics(JCGraphics* list, bool notifyOld);
    // A canvas's recorded command list replayed in the node's space; null removes it.
    void custom(JCMemClass* list);
    void cacheAs(int type);
    void removeType(int type);
    void setZOrder(float z) { m_fZOrder = z; }
    // Sorts the children by z order, ascending, keeping the order of equal ones.
    void updateOrder();

    // The matrix of the style's scale, rotation and skew (built first when they
    // changed), or of transform(); null for none.
    Matrix32* getTransform();
    // The bounds of the node's own content and visible subtree in its own space, and in
    // its parent's space; each is also kept in m_kSelfBound / m_kParentBound.
    Rectangle getSelfBound();
    Rectangle getParentBound();
    // Appends the corner points of the node and its visible subtree, as x, y pairs,
    // under matrix (own: the matrix is the node's own space, else its parent's); depth
    // counts the levels walked, up to kMaxDepth.
    void getSelfAllPoint(std::vector<float>& points, const Matrix32& matrix, bool own, int depth = 0);

    // A mask or custom list that goes away is forgotten by every node that uses it.
    void forgetCustomList(const JCMemClass* list);
    JCHtml5Render* getCacheCanvas() const { return m_pCacheCanvas.get(); }
    int32_t getCacheReasons() const { return m_nCacheReasons; }

    JCNode2D* m_pMaskNode = nullptr;
    JCGraphics* m_pGraphics = nullptr;
    JCMemClass* m_pCustomList = nullptr;
    JCNodeStyle m_kStyle;
    float m_fZOrder = 0.f;
    float m_fX = 0.f;
    float m_fY = 0.f;
    float m_fWidth = 0.f;
    float m_fHeight = 0.f;
    bool m_bTransformPending = false;
    bool m_bOptimizeScrollRect = false;
    // Set once the node was left out for lying too deep, so that it is logged once.
    bool m_bTooDeepLogged = false;
    Rectangle m_kSelfBound;
    Rectangle m_kParentBound;
    std::unique_ptr<Matrix32> m_pMatrix;

private:
    // Builds the matrix from the style.
    void applyTransform();
    void _cacheAs(int type);
    void removeCacheCanvas();
    // Drops a cache reason; the cache canvas goes with the last one.
    void dropCacheReason(int32_t reason);
    Rectangle bound(bool own, Rectangle& keep);

    std::unique_ptr<JCHtml5Render> m_pCacheCanvas;
    JCRenderManagers m_kManagers;
    JCCmdDispathManager* m_pCmdDispathManager;
    int32_t m_nCacheReasons = 0;
    // The nodes whose mask this node is, so that they forget it when it goes.
    std::vector<JCNode2D*> m_vMaskUsers;
    // The nodes being drawn, one within the other (render thread only).
    static int s_nRenderDepth;
};

}  // namespace omsa
