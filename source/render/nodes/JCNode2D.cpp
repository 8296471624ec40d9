/*
 * Keeps a 2D node's drawing state and its type mask in step, and works out its matrix and bounds.
 * Setters store a value, adjust mask bits where needed, and mark the node or only its ancestors as
 * changed; render() passes the node to JCNode2DRenderer and then clears its flag. Scale, skew and
 * rotation are only noted, and become a matrix at the next getTransform(). Explicit caching,
 * filters and masks share one cache canvas, which lives while any of their reason bits is set.
 * Mask nodes and graphics lists are held by raw pointer, so each side has to be told when the
 * other lets go.
 */
#include "render/nodes/JCNode2D.h"

#include <algorithm>

#include "common/util/Log.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/graphics/JCGraphics.h"
#include "render/canvas/JCHtml5RenderManager.h"
#include "render/nodes/JCNode2DRenderer.h"

namespace omsa {

std::atomic<int32_t> JCNode2D::m_nCreateCacheCanvasID{JCNode2D::kFirstCacheCanvasID};
int JCNode2D::s_nRenderDepth = 0;

JCNode2D::JCNode2D(int id, const JCRenderManagers& managers, JCCmdDispathManager* table)
    : JCNode(id), m_kManagers(managers), m_pCmdDispathManager(table) {}

JCNode2D::~JCNode2D() {
    removeCacheCanvas();
    m_pMatrix.reset();
    if (m_pGraphics != nullptr) {
        m_pGraphics->notifyDetachFrom(this);
        m_pGraphics = nullptr;
    }
    // Nodes masked by this one forget it; this one leaves its mask's users.
    std::vector<JCNode2D*> users;
    // Taken out first because mask(nullptr) on a user erases from this node's m_vMaskUsers, which
    // would upset a loop running over that same vector.
    users.swap(m_vMaskUsers);
    for (JCNode2D* user : users) {
        if (user->m_pMaskNode == this) user->mask(nullptr);
    }
    if (m_pMaskNode != nullptr) {
        // Without this the mask node would keep a pointer to a deleted node and call through it in
        // its own destructor.
        auto& v = m_pMaskNode->m_vMaskUsers;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        m_pMaskNode = nullptr;
    }
    // The base dissolves the subtree and leaves the parent.
}

// ---- Drawing ----

void JCNode2D::render(JCHtml5Context* context, float x, float y) {
    // The counter is shared by all nodes and holds how many render() calls are open. The outermost
    // node enters with 0, so one entering with 999 is still drawn and one entering with 1000 is
    // not.
    if (s_nRenderDepth >= kMaxDepth) {
        if (!m_bTooDeepLogged) {
            LOGE("JCNode2D::render the node id=%d lies more than %d nodes deep and is not drawn", m_nID, kMaxDepth);
            m_bTooDeepLogged = true;
        }
        return;
    }
    ++s_nRenderDepth;
    JCNode2DRenderer::renderNode(this, context, x + m_fX, y + m_fY);
    --s_nRenderDepth;
    // repaint() returns at once while the flag is set, so it must be cleared here for the next
    // change to travel up to the ancestors again.
    m_nRepaint = 0;
}

void JCNode2D::drawToCanvas(JCHtml5Render* canvas, float x, float y) {
    if (canvas == nullptr) return;
    JCNode2DRenderer::renderNode(this, canvas->getContext(), x, y);
}

// ---- Properties ----

void JCNode2D::alpha(float a) {
    // Clamped before the comparison, so alpha(1.5) becomes exactly 1 and clears the bit instead of
    // leaving an alpha step that changes nothing.
    a = std::clamp(a, 0.f, 1.f);
    m_kStyle.m_fAlpha = a;
    if (a != 1.f) {
        m_nType |= kAlpha;
    } else {
        m_nType &= ~kAlpha;
    }
    repaint();
}

void JCNode2D::visible(bool v) {
    m_kStyle.m_bVisible = v ? 1 : 0;
    // Only the ancestors are marked: what this node draws is the same, but a cache canvas above it
    // holds a picture with or without it.
    parentRepaint();
}

void JCNode2D::blendMode(int mode) {
    m_kStyle.m_nBlendMode = mode;
    m_nType |= kBlend;
    parentRepaint();
}

void JCNode2D::size(float w, float h) {
    m_fWidth = w;
    m_fHeight = h;
    repaint();
}

void JCNode2D::pos(float x, float y) {
    m_fX = x;
    m_fY = y;
    repaint();
}

void JCNode2D::pivot(float x, float y) {
    // The pivot is not part of the cached matrix, so no rebuild is pending; getSelfAllPoint()
    // applies it as a shift of its own.
    m_kStyle.setPoivt(x, y);
    repaint();
}

void JCNode2D::scale(float x, float y) {
    m_kStyle.setScale(x, y);
    // Several changes in a row cost one rebuild. The bit is set even for a scale of 1 and is
    // cleared again by applyTransform() if the whole style turns out neutral.
    m_bTransformPending = true;
    m_nType |= kTransform;
    parentRepaint();
}

void JCNode2D::skew(float xDegrees, float yDegrees) {
    m_kStyle.setSkewAngle(xDegrees, yDegrees);
    m_bTransformPending = true;
    m_nType |= kTransform;
    parentRepaint();
}

void JCNode2D::rotate(float degrees) {
    m_kStyle.setRotateAngle(degrees);
    m_bTransformPending = true;
    m_nType |= kTransform;
    parentRepaint();
}

void JCNode2D::transform(float a, float b, float c, float d, float tx, float ty) {
    // Cancels a rebuild still pending from scale(), skew() or rotate(), which would otherwise
    // replace this matrix at the next getTransform(). A later call to one of those does replace
    // it, built from the style alone.
    m_bTransformPending = false;
    if (!m_pMatrix) m_pMatrix = std::make_unique<Matrix32>();
    // The translation goes into the node's position instead, because bounds add the position after
    // the matrix and would count it twice.
    m_pMatrix->setTransform(a, b, c, d, 0.f, 0.f);
    m_fX = tx;
    m_fY = ty;
    if (m_pMatrix->isIdentity()) {
        m_nType &= ~kTransform;
    } else {
        m_nType |= kTransform;
    }
    parentRepaint();
}

void JCNode2D::bgColor(uint32_t colour) {
    m_kStyle.m_nBgColor = colour;
    // The flag, not the colour, says that there is a background, so a colour of 0 still counts as
    // one.
    m_kStyle.m_nBgAndBorderFlags |= JCNodeStyle::kBackground;
    m_nType |= kStyle;
    repaint();
}

void JCNode2D::border(uint32_t colour) {
    m_kStyle.m_nBorderColor = colour;
    m_kStyle.m_nBgAndBorderFlags |= JCNodeStyle::kBorder;
    m_nType |= kStyle;
    repaint();
}

void JCNode2D::filter(float r, float g, float b, float a) {
    // These values stand for no filter, so the array is freed and the bit cleared rather than
    // kept.
    if (r == 1.f && g == 1.f && b == 1.f && a == 0.f) {
        m_nType &= ~kColorFilter;
        m_kStyle.m_pFilter.reset();
    } else {
        if (!m_kStyle.m_pFilter) m_kStyle.m_pFilter = std::make_unique<float[]>(4);
        float* f = m_kStyle.m_pFilter.get();
        f[0] = r;
        f[1] = g;
        f[2] = b;
        f[3] = a;
        m_nType |= kColorFilter;
    }
    repaint();
}

void JCNode2D::filterMatrix(const float* matrix16, const float* offsets4) {
    // One block of 20 floats: entries 0 to 15 are the matrix and 16 to 19 the offsets. Both
    // pointers are read without a check, so the caller must supply 16 and 4 values.
    if (!m_kStyle.m_pColorMatrix) m_kStyle.m_pColorMatrix = std::make_unique<float[]>(20);
    std::copy(matrix16, matrix16 + 16, m_kStyle.m_pColorMatrix.get());
    std::copy(offsets4, offsets4 + 4, m_kStyle.m_pColorMatrix.get() + 16);
    m_nType |= kColorFilter;
    repaint();
}

void JCNode2D::blurFilter(float blur) {
    m_kStyle.m_fBlur = blur;
    // The reason is recorded apart from that of cacheAs(), so switching explicit caching off does
    // not take away the canvas the filter needs.
    m_nCacheReasons |= CACHE_REASON_FILTER;
    _cacheAs(1);
    repaint();
}

void JCNode2D::glowFilter(uint32_t colour, float blur, float offsetX, float offsetY) {
    if (!m_kStyle.m_pGlow) m_kStyle.m_pGlow = std::make_unique<JCNodeStyle::GlowInfo>();
    *m_kStyle.m_pGlow = {colour, blur, offsetX, offsetY};
    m_nCacheReasons |= CACHE_REASON_FILTER;
    _cacheAs(1);
    repaint();
}

void JCNode2D::scrollRect(float x, float y, float w, float h) {
    if (!m_kStyle.m_pScrollRect) m_kStyle.m_pScrollRect = std::make_unique<Rectangle>();
    m_kStyle.m_pScrollRect->setTo(x, y, w, h);
    m_nType |= kClip;
    repaint();
}

void JCNode2D::optimizeScrollRect(bool on) {
    m_bOptimizeScrollRect = on;
    repaint();
}

void JCNode2D::mask(JCNode2D* node) {
    if (m_pMaskNode != nullptr && m_pMaskNode != node) {
        auto& v = m_pMaskNode->m_vMaskUsers;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Setting the same mask again adds no second entry, so each user is listed once in its mask's
    // users.
    if (node != nullptr && node != m_pMaskNode) node->m_vMaskUsers.push_back(this);
    m_pMaskNode = node;
    if (node != nullptr) {
        m_nCacheReasons |= CACHE_REASON_MASK;
        _cacheAs(1);
        m_nType |= kMask;
    } else {
        m_nCacheReasons &= ~CACHE_REASON_MASK;
        if (m_nCacheReasons == 0) removeCacheCanvas();
    }
    parentRepaint();
}

void JCNode2D::graphics(JCGraphics* list, bool notifyOld) {
    // The old list is told before the new one is attached. When the same list is set again, it
    // therefore sees a detach followed by an attach and ends with the node attached.
    if (m_pGraphics != nullptr && notifyOld) m_pGraphics->notifyDetachFrom(this);
    m_pGraphics = list;
    if (list != nullptr) {
        m_nType |= kGraphics;
        if (list->getSingleImageID() != -1) {
            m_nType |= kImage;
        } else {
            m_nType &= ~kImage;
        }
        list->notifyAttachTo(this);
    } else {
        m_nType &= ~(kImage | kGraphics);
    }
    repaint();
}

void JCNode2D::custom(JCMemClass* list) {
    m_pCustomList = list;
    if (list != nullptr) {
        m_nType |= kCustom;
    } else {
        m_nType &= ~kCustom;
    }
    repaint();
}

void JCNode2D::forgetCustomList(const JCMemClass* list) {
    // Compared first, because the node may have moved on to another list, which must stay.
    if (list != nullptr && m_pCustomList == list) custom(nullptr);
}

void JCNode2D::cacheAs(int type) {
    // Set for any type; _cacheAs() takes it back when the type is not a canvas type. With a mask
    // in place the reasons then go from 5 back to 4, and the canvas stays for the mask.
    m_nCacheReasons |= CACHE_REASON_CACHEAS;
    _cacheAs(type);
}

void JCNode2D::_cacheAs(int type) {
    if (type == CANVAS_TYPE_RENDER_TARGET || type == CANVAS_TYPE_MEMORY) {
        m_nType |= kCanvas;
        if (!m_pCacheCanvas) {
            // fetch_add returns the value before the increment, so after a reset the first canvas
            // takes 16777215 and the next 16777216.
            const int id = m_nCreateCacheCanvasID.fetch_add(1);
            m_pCacheCanvas = std::make_unique<JCHtml5Render>(
                id, m_kManagers.m_pResManager, m_kManagers.m_pImageManager, m_kManagers.m_p2DShaderManager,
                m_kManagers.m_pHtml5RenderManager, m_kManagers.m_pTextManager, m_kManagers.m_pFontManager);
            m_pCacheCanvas->setCanvasType(static_cast<CANVAS_TYPE>(type));
            // Graphics drawn into the cache reach script meshes and particle templates
            // as the script's canvases do.
            m_pCacheCanvas->setScriptMeshSources(m_kManagers.m_pBufferManager, m_kManagers.m_pShaderManager);
            m_pCacheCanvas->setDispatchTable(m_pCmdDispathManager);
            if (m_kManagers.m_pHtml5RenderManager != nullptr) {
                // The registry gets a bare pointer while the node keeps ownership, so the entry
                // must be removed before the canvas is destroyed; removeCacheCanvas() does it in
                // that order.
                m_kManagers.m_pHtml5RenderManager->pushHtml5Render(id, m_pCacheCanvas.get());
            }
        }
    } else {
        m_nCacheReasons &= ~CACHE_REASON_CACHEAS;
        if (m_nCacheReasons == 0) removeCacheCanvas();
    }
    repaint();
}

void JCNode2D::dropCacheReason(int32_t reason) {
    m_nCacheReasons &= ~reason;
    if (m_nCacheReasons == 0) removeCacheCanvas();
}

void JCNode2D::removeCacheCanvas() {
    // Cleared even when there is no canvas, so the mask never asks for a canvas step without one.
    m_nType &= ~kCanvas;
    if (!m_pCacheCanvas) return;
    if (m_kManagers.m_pHtml5RenderManager != nullptr) {
        // Only this canvas's entry: a registry entry replaced since is left alone.
        if (m_kManagers.m_pHtml5RenderManager->getHtml5Render(m_pCacheCanvas->getID()) == m_pCacheCanvas.get()) {
            m_kManagers.m_pHtml5RenderManager->removeHtml5Render(m_pCacheCanvas->getID());
        }
    }
    m_pCacheCanvas.reset();
}

void JCNode2D::removeType(int type) {
    switch (type) {
        case kTransform:
            m_nType &= ~kTransform;
            m_pMatrix.reset();
            m_bTransformPending = true;
            parentRepaint();
            break;
        case kBlend:
            m_kStyle.m_nBlendMode = -1;
            m_nType &= ~kBlend;
            parentRepaint();
            break;
        case kCanvas:
            // Withdraws only the explicit request: a filter or a mask that still needs the canvas
            // keeps it.
            dropCacheReason(CACHE_REASON_CACHEAS);
            repaint();
            break;
        case kColorFilter:
            // The colour factors, colour matrix, glow and blur are dropped together, since this
            // one code covers them all.
            m_nType &= ~kColorFilter;
            m_kStyle.m_fBlur = 0.f;
            m_kStyle.m_pGlow.reset();
            m_kStyle.m_pFilter.reset();
            m_kStyle.m_pColorMatrix.reset();
            dropCacheReason(CACHE_REASON_FILTER);
            break;
        case kClip:
            m_nType &= ~kClip;
            m_kStyle.m_pScrollRect.reset();
            repaint();
            break;
        case kRemoveBackground:
        case kRemoveBorder: {
            const bool background = type == kRemoveBackground;
            (background ? m_kStyle.m_nBgColor : m_kStyle.m_nBorderColor) = 0;
            m_kStyle.m_nBgAndBorderFlags &= ~(background ? JCNodeStyle::kBackground : JCNodeStyle::kBorder);
            // Background and border share the style bit, so it goes only when neither is left.
            if (m_kStyle.m_nBgAndBorderFlags == 0) m_nType &= ~kStyle;
            repaint();
            break;
        }
        case kGraphics:
            // The image bit stays as it was.
            if (m_pGraphics != nullptr) m_pGraphics->notifyDetachFrom(this);
            m_pGraphics = nullptr;
            m_nType &= ~kGraphics;
            repaint();
            break;
        case kCustom:
            m_pCustomList = nullptr;
            m_nType &= ~kCustom;
            repaint();
            break;
        default:
            break;
    }
}

void JCNode2D::updateOrder() {
    if (m_vChildren.size() < 2) return;
    // Insertion sort, stable. Empty entries take z order 0 and move like a node would.
    auto z = [](const JCNode* n) { return n != nullptr ? static_cast<const JCNode2D*>(n)->m_fZOrder : 0.f; };
    // The strict comparison keeps equal nodes in order. With z orders 2, empty, -1 the empty entry
    // first moves before 2, then -1 moves before both, giving -1, empty, 2. The cast in z()
    // requires every child to be a JCNode2D.
    for (size_t i = 1; i < m_vChildren.size(); ++i) {
        JCNode* moving = m_vChildren[i];
        const float mz = z(moving);
        size_t j = i;
        while (j > 0 && z(m_vChildren[j - 1]) > mz) {
            m_vChildren[j] = m_vChildren[j - 1];
            --j;
        }
        m_vChildren[j] = moving;
    }
    repaint();
}

// ---- Transform and bounds ----

Matrix32* JCNode2D::getTransform() {
    if (m_bTransformPending) applyTransform();
    return m_pMatrix.get();
}

void JCNode2D::applyTransform() {
    m_bTransformPending = false;
    const JCNodeStyle::TransformInfo& t = m_kStyle.transform();
    // A neutral style drops the matrix altogether, so getTransform() returns null and callers must
    // check for it.
    if (t.m_fScaleX == 1.f && t.m_fScaleY == 1.f && t.m_fRotate == 0.f && t.m_fSkewX == 0.f && t.m_fSkewY == 0.f) {
        m_pMatrix.reset();
        m_nType &= ~kTransform;
        return;
    }
    if (!m_pMatrix) m_pMatrix = std::make_unique<Matrix32>();
    if (t.m_fRotate == 0.f) {
        m_pMatrix->identity();
        m_pMatrix->a = t.m_fScaleX;
        m_pMatrix->d = t.m_fScaleY;
        m_pMatrix->calcTSR();
    } else {
        Matrix32::fromSRT(m_pMatrix.get(), t.m_fScaleX, t.m_fScaleY, t.m_fRotate, 0.f, 0.f);
    }
    if (t.m_fSkewX != 0.f || t.m_fSkewY != 0.f) m_pMatrix->skew(t.m_fSkewX, t.m_fSkewY);
}

namespace {
void appendCorners(std::vector<float>& points, const Matrix32& m, float x, float y, float w, float h) {
    // An empty rectangle adds no points; otherwise a container without a size would pull its own
    // origin into the bounds of its children.
    if (w <= 0.f || h <= 0.f) return;
    const float xs[4] = {x, x + w, x + w, x};
    const float ys[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) {
        float px = 0.f, py = 0.f;
        m.transVert(xs[i], ys[i], px, py);
        points.push_back(px);
        points.push_back(py);
    }
}
}  // namespace

void JCNode2D::getSelfAllPoint(std::vector<float>& points, const Matrix32& matrix, bool own, int depth) {
    Matrix32 m;
    if (own) {
        m = matrix;
    } else {
        const JCNodeStyle::TransformInfo& t = m_kStyle.transform();
        // The order matters: pivot to the origin, then the node's matrix, then its position, then
        // the parent's space. With pivot (5, 5), scale 2 and position (10, 0), the point (15, 5)
        // becomes (10, 0), then (20, 0), then (30, 0).
        m.identity();
        m.tx = -t.m_fPivotX;
        m.ty = -t.m_fPivotY;
        m.calcTSR();
        if (const Matrix32* mine = getTransform()) m.concat(mine);
        Matrix32 move;
        move.identity();
        move.tx = m_fX;
        move.ty = m_fY;
        m.concat(&move);
        m.concat(&matrix);
    }
    // The scroll rectangle stands for the whole node: its size, graphics and children are clipped
    // to it and add nothing further.
    if (const Rectangle* s = m_kStyle.m_pScrollRect.get()) {
        appendCorners(points, m, s->x, s->y, s->width, s->height);
        return;
    }
    appendCorners(points, m, 0.f, 0.f, m_fWidth, m_fHeight);
    if (m_pGraphics != nullptr) {
        // The list's transforms change a matrix of its own.
        Matrix32 listMatrix = m;
        std::vector<Matrix32> stack;
        m_pGraphics->getCmdPoints(points, stack, listMatrix);
    }
    // A node at the limit still adds its own points; only its children are left out.
    if (depth >= kMaxDepth) return;
    for (JCNode* child : m_vChildren) {
        auto* c = static_cast<JCNode2D*>(child);
        // A hidden child is skipped with its whole subtree. The node the walk starts from is not
        // tested, so a hidden node still has bounds.
        if (c != nullptr && c->m_kStyle.m_bVisible) c->getSelfAllPoint(points, m, false, depth + 1);
    }
}

Rectangle JCNode2D::bound(bool own, Rectangle& keep) {
    std::vector<float> points;
    Matrix32 identity;
    identity.identity();
    getSelfAllPoint(points, identity, own);
    // Without points the limits below would stay at their starting values and give a negative
    // size, so an empty node gets a zero rectangle.
    if (points.empty()) {
        keep.setTo(0.f, 0.f, 0.f, 0.f);
        return keep;
    }
    float minX = 99999.f, minY = 99999.f, maxX = -99999.f, maxY = -99999.f;
    // Points come as x, y pairs. Corners (10, 20), (30, 20), (30, 60) and (10, 60) give the
    // rectangle x 10, y 20, width 20, height 40.
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        minX = std::min(minX, points[i]);
        maxX = std::max(maxX, points[i]);
        minY = std::min(minY, points[i + 1]);
        maxY = std::max(maxY, points[i + 1]);
    }
    keep.setTo(minX, minY, maxX - minX, maxY - minY);
    return keep;
}

Rectangle JCNode2D::getSelfBound() { return bound(true, m_kSelfBound); }

Rectangle JCNode2D::getParentBound() { return bound(false, m_kParentBound); }

}  // namespace omsa
