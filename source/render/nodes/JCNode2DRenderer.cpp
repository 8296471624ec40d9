/*
 * Draws a 2D node by running a chain of steps picked by the bits of its m_nType. A step changes
 * the context or draws something, calls runNext for the rest of the chain, and then puts back what
 * it changed, so a node's settings cover its subtree but not its siblings. The x and y handed
 * along are the node's origin in the current context; steps that draw subtract the pivot
 * themselves, and a step that moves the origin into the matrix passes zeros on. Nodes with a cache
 * are drawn into their own canvas by the canvas step, which redraws it when needed and then copies
 * it to the context. initAll must run before drawing, and the table lives until the matching last
 * clearAll.
 */
#include "render/nodes/JCNode2DRenderer.h"

#include <algorithm>
#include <set>
#include <unordered_set>
#include <vector>

#include "common/util/JCFloatToInt.h"
#include "common/JCMemClass.h"
#include "common/util/Log.h"
#include "render/canvas/JCHtml5Context.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/graphics/JCGraphics.h"
#include "render/nodes/JCNode2D.h"
#include "render/gpu/JCRenderTarget.h"

namespace omsa {

// The end link points to itself, since a null next becomes &NORENDER. This does no harm because
// its step never calls the next link.
JCNode2DRenderer JCNode2DRenderer::NORENDER(0, nullptr);
JCNode2DRenderer JCNode2DRenderer::INITRENDER(JCNode2DRenderer::kInitRenderType, nullptr);
// Indexed by type mask. Several entries may hold the same link, and unused masks all hold
// INITRENDER.
std::vector<JCNode2DRenderer*> JCNode2DRenderer::m_vVectorRenderers;
int JCNode2DRenderer::s_nUsers = 0;

// A type without a case keeps the step no from the initialiser, and such a link ends the chain
// because no does not go on.
JCNode2DRenderer::JCNode2DRenderer(int type, JCNode2DRenderer* next)
    : m_pNext(next != nullptr ? next : &NORENDER), m_pStep(&JCNode2DRenderer::no) {
    switch (type) {
        case 0: m_pStep = &JCNode2DRenderer::no; break;
        case 1: m_pStep = &JCNode2DRenderer::image; break;
        case 2: m_pStep = &JCNode2DRenderer::alpha; break;
        case 4: m_pStep = &JCNode2DRenderer::transform; break;
        case 8: m_pStep = &JCNode2DRenderer::blend; break;
        case 16: m_pStep = &JCNode2DRenderer::canvas; break;
        case 32: m_pStep = &JCNode2DRenderer::colorFilter; break;
        case 64: m_pStep = &JCNode2DRenderer::mask; break;
        case 128: m_pStep = &JCNode2DRenderer::clip; break;
        case 256: m_pStep = &JCNode2DRenderer::style; break;
        case 512: m_pStep = &JCNode2DRenderer::graphics; break;
        // 513 is 512 + 1 and 517 is 512 + 4 + 1: a single image with its graphics bit, without and
        // with a transform.
        case 513:
        case 517: m_pStep = &JCNode2DRenderer::image2; break;
        case 1024: m_pStep = &JCNode2DRenderer::custom; break;
        case 2048: m_pStep = &JCNode2DRenderer::childs; break;
        case kInitRenderType: m_pStep = &JCNode2DRenderer::initRenderFunction; break;
        default: break;
    }
}

// ---- The table ----

void JCNode2DRenderer::initAll() {
    // Only the first user builds the table; later ones just raise the count.
    if (s_nUsers++ > 0) return;
    m_vVectorRenderers.assign(kTableSize, &INITRENDER);
    m_vVectorRenderers[0] = &NORENDER;
    // A single image, also with its graphics bit, a transform and an alpha.
    auto* single = new JCNode2DRenderer(1, nullptr);
    // The mask grows through 1, 513, 517 and 519, and all four entries get the same link. Entries
    // 513 and 517 are then given links of their own, so single stays shared by 1 and 519.
    int mask = 0;
    for (int bit : {1, 512, 4, 2}) {
        mask |= bit;
        m_vVectorRenderers[static_cast<size_t>(mask)] = single;
    }
    m_vVectorRenderers[513] = new JCNode2DRenderer(513, nullptr);
    m_vVectorRenderers[517] = new JCNode2DRenderer(517, nullptr);
}

// Links are gathered into a set before any is deleted, because entries can share a link and
// because the walk reads m_pNext of links that must still exist. NORENDER and INITRENDER are
// static objects and must not be deleted.
void JCNode2DRenderer::clearAll() {
    if (s_nUsers > 0 && --s_nUsers > 0) return;
    std::set<JCNode2DRenderer*> links;
    for (JCNode2DRenderer* head : m_vVectorRenderers) {
        for (JCNode2DRenderer* link = head; link != &NORENDER && link != &INITRENDER && link != nullptr;
             link = link->m_pNext) {
            links.insert(link);
        }
    }
    for (JCNode2DRenderer* link : links) delete link;
    m_vVectorRenderers.clear();
}

// Walks the bits from high to low and puts each new link in front, so the chain runs from low to
// high. Mask 2054 (2048 + 4 + 2) creates childs, transform and alpha in that order and runs alpha,
// transform, childs. Bit 1 is not looked at, so mask 1 gives the bare end link. The caller owns
// the new links.
JCNode2DRenderer* JCNode2DRenderer::getTypeRenderer(int mask) {
    JCNode2DRenderer* chain = nullptr;
    for (int bit = 2048; bit >= 2; bit >>= 1) {
        if (mask & bit) chain = new JCNode2DRenderer(bit, chain);
    }
    return chain != nullptr ? chain : &NORENDER;
}

// The size test also covers a table that is not built or already cleared, where each mask gives
// null.
JCNode2DRenderer* JCNode2DRenderer::tableEntry(int mask) {
    if (mask < 0 || mask >= static_cast<int>(m_vVectorRenderers.size())) return nullptr;
    return m_vVectorRenderers[static_cast<size_t>(mask)];
}

void JCNode2DRenderer::renderNode(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    JCNode2DRenderer* entry = tableEntry(node->m_nType);
    if (entry != nullptr && context != nullptr) entry->runRender(node, context, x, y);
}

// Runs as the step of INITRENDER. The index is not tested here, because renderNode reached this
// step through tableEntry with the same mask. The chain is stored before it runs, so a descendant
// with the same mask finds it finished instead of building a second one and losing the first.
void JCNode2DRenderer::initRenderFunction(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    const int mask = node->m_nType;
    JCNode2DRenderer* chain = getTypeRenderer(mask);
    m_vVectorRenderers[static_cast<size_t>(mask)] = chain;
    chain->runRender(node, context, x, y);
}

// ---- The steps ----

void JCNode2DRenderer::no(JCNode2D*, JCHtml5Context*, float, float) {}

void JCNode2DRenderer::image(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    image2(node, context, x, y);
}

// Draws a node whose graphics hold one image, doing transform, blend and alpha in one step instead
// of three links. Without an image, or with image id -1, nothing is drawn but the chain still goes
// on.
void JCNode2DRenderer::image2(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    const JCGraphics* g = node->m_pGraphics;
    const JCGraphics::SingleImage* image = g != nullptr ? g->getSingleImage() : nullptr;
    if (image != nullptr && g->getSingleImageID() != -1) {
        const JCNodeStyle& s = node->m_kStyle;
        const JCNodeStyle::TransformInfo& t = s.transform();
        const int id = g->getSingleImageID();
        auto draw = [&](float dx, float dy) {
            // The same id is used for a canvas or for an image; image->canvas tells which.
            if (image->canvas != 0) {
                context->drawCanvas(id, image->sx, image->sy, image->sw, image->sh, dx, dy, image->dw, image->dh);
            } else {
                context->drawImage(id, image->sx, image->sy, image->sw, image->sh, dx, dy, image->dw, image->dh);
            }
        };
        // The matrix is asked for only when the type has the transform bit, so other nodes take
        // the cheaper path below without save and restore.
        const Matrix32* m = (node->m_nType & JCNode2D::kTransform) != 0 ? node->getTransform() : nullptr;
        if (m != nullptr) {
            context->save();
            if (s.m_nBlendMode != -1) context->setGlobalCompositeOperation(s.m_nBlendMode);
            // x and y go into the translation here, so the draw below uses only the image's offset
            // and the pivot.
            context->transform(m->a, m->b, m->c, m->d, m->tx + x, m->ty + y);
            context->state()->m_fAlpha *= s.m_fAlpha * image->alpha;
            draw(image->dx - t.m_fPivotX, image->dy - t.m_fPivotY);
            context->restore();
        } else {
            // Without a save, the two fields changed here are kept by hand and written back. The
            // state is fetched again after the draw in case the record has moved.
            ContextDataInfo* state = context->state();
            const float oldAlpha = state->m_fAlpha;
            const uint16_t oldBlend = state->m_nBlendType;
            if (s.m_nBlendMode != -1) context->setGlobalCompositeOperation(s.m_nBlendMode);
            // The factors multiply: 0.5 from the context, 0.8 from the node and 0.5 from the image
            // draw at 0.2.
            state->m_fAlpha = s.m_fAlpha * image->alpha * oldAlpha;
            draw(image->dx + x - t.m_fPivotX, image->dy + y - t.m_fPivotY);
            state = context->state();
            state->m_fAlpha = oldAlpha;
            state->m_nBlendType = oldBlend;
        }
    }
    runNext(node, context, x, y);
}

void JCNode2DRenderer::alpha(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    // At 0.01 or below the rest of the chain is skipped, children included.
    if (static_cast<double>(node->m_kStyle.m_fAlpha) <= 0.01) return;
    const float old = context->state()->m_fAlpha;
    context->state()->m_fAlpha = old * node->m_kStyle.m_fAlpha;
    runNext(node, context, x, y);
    // The state record may have moved while the subtree saved and restored.
    context->state()->m_fAlpha = old;
}

// With no matrix, or nothing after this link, the save and restore are spared and the offset is
// passed on unchanged.
void JCNode2DRenderer::transform(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    const Matrix32* m = node->getTransform();
    if (m == nullptr || m_pNext == &NORENDER) {
        runNext(node, context, x, y);
        return;
    }
    context->save();
    context->transform(m->a, m->b, m->c, m->d, m->tx + x, m->ty + y);
    // The offset is already in the matrix, so zeros go on. With tx 10 and x 5 the translation is
    // 15, and passing x again would shift the subtree twice.
    runNext(node, context, 0.f, 0.f);
    context->restore();
}

// A negative mode keeps the blending inherited from the parent. The old value is written back in
// either case, so blending set further down the chain does not get out.
void JCNode2DRenderer::blend(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    const uint16_t old = context->state()->m_nBlendType;
    if (node->m_kStyle.m_nBlendMode >= 0) context->setGlobalCompositeOperation(node->m_kStyle.m_nBlendMode);
    runNext(node, context, x, y);
    context->state()->m_nBlendType = old;
}

// Draws the node through its cache canvas, whose type selects the path. A memory canvas keeps the
// subtree as a mesh; a render target keeps it as a picture that can also be blurred, given a glow
// or masked. Both are redrawn on a pending repaint and otherwise reused with the stored bound.
// Without a cache canvas the node is drawn directly.
void JCNode2DRenderer::canvas(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    JCHtml5Render* cache = node->getCacheCanvas();
    if (cache == nullptr) {
        LOGE("JCNode2DRenderer::canvas error");
        runNext(node, context, x, y);
        return;
    }
    JCHtml5Context* q = cache->getContext();
    const JCNodeStyle& s = node->m_kStyle;
    const JCNodeStyle::TransformInfo& t = s.transform();
    if (q->getCanvasType() == CANVAS_TYPE_MEMORY) {
        Rectangle b = node->m_kSelfBound;
        if (node->m_nRepaint != 0 || q->m_bNeedsRedraw) {
            b = node->getSelfBound();
            const int w = floatToInt(b.width), h = floatToInt(b.height);
            q->setCanvasSize(w, h);
            q->getContextData()->reset(w, h);
            q->clearSaveCmd();
            // Moves the bound's corner to 0,0 of the cache. With pivot 10 and b.x -5 the offset is
            // 15; later steps take off the pivot, leaving 5, and content at -5 lands on 0.
            runNext(node, q, t.m_fPivotX - b.x, t.m_fPivotY - b.y);
            q->setAtlasCallback(q->getMesh());
            // The mesh now holds the subtree; there are no saved commands to replay.
            q->m_bNeedsRedraw = false;
        }
        context->save();
        const float fx = x - t.m_fPivotX + b.x, fy = y - t.m_fPivotY + b.y;
        Rectangle r(fx, fy, static_cast<float>(q->getWidth()), static_cast<float>(q->getHeight()));
        // This must come before the translate: the rectangle already holds fx and fy, and the
        // translated matrix would add them again.
        r.applyMatrix(&context->state()->m_kMatrix);
        context->translate(fx, fy);
        context->xDrawMemoryCanvas(q, r.x, r.y, r.width, r.height, s.m_fAlpha);
        context->restore();
        return;
    }
    // Any other canvas type draws nothing, not even the children.
    if (q->getCanvasType() != CANVAS_TYPE_RENDER_TARGET) return;

    // A render target whose GPU texture is gone has lost its picture and must be drawn again;
    // other canvas types do not count as lost.
    auto lost = [](JCHtml5Context* c) {
        if (c->getCanvasType() != CANVAS_TYPE_RENDER_TARGET) return false;
        const JCRenderTarget* rt = c->getRenderTarget();
        return rt == nullptr || !rt->hasGpuTexture();
    };
    JCNode2D* maskNode = node->m_pMaskNode;
    auto maskCanvas = [maskNode]() -> JCHtml5Context* {
        return maskNode != nullptr && maskNode->getCacheCanvas() != nullptr ? maskNode->getCacheCanvas()->getContext()
                                                                            : nullptr;
    };
    JCHtml5Context* p = maskCanvas();
    Rectangle b = node->m_kSelfBound;
    // A mask without a canvas was never drawn as one (it was refused, or the node is new):
    // the cache holds the node unmasked, and is drawn again until the mask is drawn.
    const bool redraw = lost(q) || node->m_nRepaint != 0 || q->m_bNeedsRedraw ||
                        (maskNode != nullptr && p == nullptr) ||
                        (p != nullptr && (lost(p) || maskNode->m_nRepaint != 0 || p->m_bNeedsRedraw));
    if (redraw) {
        b = node->getSelfBound();
        // The border is added on both sides, so a bound 100 wide needs 132. The largest side that
        // still fits is 2016, which gives exactly 2048.
        const float w = b.width + 2 * kCacheBorder, h = b.height + 2 * kCacheBorder;
        if (w > kMaxCacheSize || h > kMaxCacheSize) {
            LOGE("JCNode2DRenderer::canvas error size > 2048");
            // Too large for a render target, so the cache becomes a memory canvas. The type test
            // below then draws the node directly this time, and while the type stays so, later
            // calls take the memory path above.
            q->setCanvasType(CANVAS_TYPE_MEMORY);
        } else {
            q->setCanvasSize(floatToInt(w), floatToInt(h));
            q->getContextData()->reset(floatToInt(w), floatToInt(h));
            q->clearSaveCmd();
            // As in the memory path, but the bound's corner lands at 16,16 to leave room for the
            // border.
            runNext(node, q, kCacheBorder - b.x + t.m_fPivotX, kCacheBorder - b.y + t.m_fPivotY);
            q->setAtlasCallback(q->getMesh());
        }
        if (q->getCanvasType() != CANVAS_TYPE_RENDER_TARGET) {
            LOGE("JCNode2DRenderer::canvas error size > 2048");
            runNext(node, context, x, y);
            return;
        }
        // Drawing the mask may have made its canvas.
        p = maskCanvas();
    }
    const float fx = x - t.m_fPivotX + b.x, fy = y - t.m_fPivotY + b.y;
    const float W = static_cast<float>(q->getWidth()), H = static_cast<float>(q->getHeight());
    const float border = kCacheBorder, inner = 2 * kCacheBorder;
    if (p == nullptr) {
        // A glow is drawn first and the plain picture follows on top of it. It also takes
        // precedence over a blur when both are set.
        if (const JCNodeStyle::GlowInfo* g = s.m_pGlow.get()) {
            context->xDrawGlowRenderTarget(q, 0, 0, W, H, fx - border, fy - border, W, H,
                                           static_cast<int>(g->m_nColor), g->m_fBlur, g->m_fOffsetX,
                                           g->m_fOffsetY);
        } else if (s.m_fBlur > 0.f) {
            // The blurred picture replaces the plain one, hence the return. Source and target
            // include the border, so the soft edge outside the bound is kept.
            context->xDrawBlurRenderTarget(q, 0, 0, W, H, fx - border, fy - border, W, H, s.m_fBlur);
            return;
        }
        // Copies the inside without its border: 132 wide gives 100, placed at fx where the bound
        // begins.
        context->xDrawRenderTarget(q, border, border, W - inner, H - inner, fx, fy, W - inner, H - inner);
        return;
    }
    // A masked cache keeps 4 pixels of its border and is clipped to the mask.
    if (W < 1.f || H < 1.f) return;
    // Only the part shared by the mask's bound and the node's bound can show.
    Rectangle r = maskNode->getParentBound();
    r.intersectionThis(&b);
    if (r.width + 4 > 0 && r.height + 4 > 0) {
        context->save();
        context->clipRect(x - t.m_fPivotX + r.x - 2, y - t.m_fPivotY + r.y - 2, r.width + 4, r.height + 4);
        // Source and target grow together: 12 is the border of 16 less 4, and W - 24 is the
        // content plus 4 on each side, so 132 gives 108 and nothing is stretched. Glow and blur
        // are not applied on this path.
        context->xDrawRenderTarget(q, 12, 12, W - 24, H - 24, fx - 4, fy - 4, W - 24, H - 24);
        context->restore();
    }
}

void JCNode2DRenderer::colorFilter(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    const JCNodeStyle& s = node->m_kStyle;
    // The matrix takes precedence over the simple filter when a node has both. Its offset starts
    // at float 16, as the filterMatrix record delivers it.
    if (s.m_pColorMatrix) {
        context->save();
        context->setFilterMatrix(s.m_pColorMatrix.get(), s.m_pColorMatrix.get() + 16);
        runNext(node, context, x, y);
        context->restore();
        return;
    }
    if (s.m_pFilter) {
        ContextDataInfo* state = context->state();
        // This path does without a save, so the four values and the filter type are copied and
        // written back by hand.
        float oldFilter[4];
        std::copy(state->m_fFilter, state->m_fFilter + 4, oldFilter);
        const uint16_t oldKind = state->m_nFilterType;
        const float* f = s.m_pFilter.get();
        context->setFilter(f[0], f[1], f[2], f[3]);
        runNext(node, context, x, y);
        // The state record may have moved while the subtree saved and restored.
        state = context->state();
        std::copy(oldFilter, oldFilter + 4, state->m_fFilter);
        state->m_nFilterType = oldKind;
        return;
    }
    runNext(node, context, x, y);
}

namespace {

// Whether drawing mask as the mask of node would draw node again: node lies in the
// mask's visible subtree, or in that of a mask of a node there, and so on. Decided
// before anything is drawn or changed, so that a refused mask leaves every cache as it
// was. Each node is looked at once.
bool drawsAgain(const JCNode2D* node, JCNode2D* mask) {
    // An explicit stack replaces recursion, so a deep tree cannot exhaust the call stack.
    std::vector<JCNode2D*> todo{mask};
    std::unordered_set<const JCNode2D*> seen;
    while (!todo.empty()) {
        JCNode2D* n = todo.back();
        todo.pop_back();
        if (n == node) return true;
        // A node met before is not followed again; without this, two nodes that mask each other
        // would keep the loop going.
        if (!seen.insert(n).second) continue;
        if (n->m_pMaskNode != nullptr) todo.push_back(n->m_pMaskNode);
        for (JCNode* c : n->m_vChildren) {
            if (c == nullptr || c->m_nNodeType != NODE_TYPE_2D) continue;
            auto* child = static_cast<JCNode2D*>(c);
            // Hidden children are left out because the childs step does not draw them either.
            if (child->m_kStyle.m_bVisible) todo.push_back(child);
        }
    }
    return false;
}

}  // namespace

// Draws the node's content first and then combines the mask with it, so the content must already
// be in the context. The refusals come before the mask's cache is touched; a refused mask leaves
// the content as drawn.
void JCNode2DRenderer::mask(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    runNext(node, context, x, y);
    JCNode2D* m = node->m_pMaskNode;
    if (m == nullptr) return;
    // A mask that is the node, one of its ancestors, or reaches this node again through
    // its subtree or masks of its own would draw the node inside its own mask without end.
    if (node->isSelfOrAncestor(m) || drawsAgain(node, m)) {
        LOGE("JCNode2DRenderer::mask error the mask node %d draws the node %d again", m->m_nID, node->m_nID);
        return;
    }
    // The mask canvas covers only the overlap of both bounds plus the border: an overlap of 100 by
    // 50 needs 132 by 82.
    Rectangle r = m->getParentBound();
    Rectangle self = node->getSelfBound();
    r.intersectionThis(&self);
    r.width += 2 * kCacheBorder;
    r.height += 2 * kCacheBorder;
    // A mask larger than a render target is drawn at the scale that fits it and stretched
    // over the node: its edges lose detail, its content stays. Only a mask too large to
    // keep a pixel at that scale is refused.
    const float scale = r.width > kMaxCacheSize || r.height > kMaxCacheSize
                            ? kMaxCacheSize / std::max(r.width, r.height)
                            : 1.f;
    // An overlap of 4064 by 100 becomes 4096 by 132 with its border, gets scale 0.5 and is drawn
    // on a canvas of 2048 by 66.
    const int w = floatToInt(r.width * scale), h = floatToInt(r.height * scale);
    // Written as a negation so that a scale that is not a number is refused too.
    if (!(scale > 0.f) || w < 1 || h < 1) {
        LOGE("JCNode2DRenderer::mask error size > 2048");
        return;
    }
    if ((m->getCacheReasons() & CACHE_REASON_CACHEAS) == 0 || m->getCacheCanvas() == nullptr) m->cacheAs(1);
    // This bit is taken out of the mask that selects a chain, so that the render below draws the
    // mask's content into p rather than through the cache that p itself belongs to.
    m->m_nType &= ~JCNode2D::kCanvas;
    JCHtml5Context* p = m->getCacheCanvas()->getContext();
    p->setCanvasSize(w, h);
    p->getContextData()->reset(w, h);
    p->clearSaveCmd();
    if (scale != 1.f) p->scale(scale, scale);
    // Puts the overlap's corner at 16,16: with r.x 40 the offset is -24, and a point at 40 lands
    // on 16. The scale set on p applies on top of this.
    m->render(p, kCacheBorder - r.x, kCacheBorder - r.y);
    const JCNodeStyle::TransformInfo& t = node->m_kStyle.transform();
    // The save keeps the composite operation from reaching what is drawn after the mask.
    context->save();
    context->setGlobalCompositeOperation(17);
    // In the node's units; the mask canvas holds them at the scale.
    const float dw = static_cast<float>(p->getWidth()) / scale - 2 * kCacheBorder + 8;
    const float dh = static_cast<float>(p->getHeight()) / scale - 2 * kCacheBorder + 8;
    context->xDrawRenderTarget(p, 12 * scale, 12 * scale, dw * scale, dh * scale, x - t.m_fPivotX + r.x - 4,
                               y - t.m_fPivotY + r.y - 4, dw, dh);
    context->restore();
}

// With nothing after this link there is nothing to clip, so it returns at once.
void JCNode2DRenderer::clip(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    if (m_pNext == &NORENDER) return;
    const Rectangle* s = node->m_kStyle.m_pScrollRect.get();
    if (s == nullptr) {
        runNext(node, context, x, y);
        return;
    }
    context->save();
    context->clipRect(x, y, s->width, s->height);
    // The clip stays in place while the content moves by the scroll origin: with s->x 30, content
    // at 30 appears at the clip's left edge.
    runNext(node, context, x - s->x, y - s->y);
    context->restore();
}

// The background goes under the border, and both go under the content because runNext comes after
// them. x and y are passed on without the pivot taken off, since the later steps subtract it
// themselves.
void JCNode2DRenderer::style(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    const JCNodeStyle& s = node->m_kStyle;
    const JCNodeStyle::TransformInfo& t = s.transform();
    context->save();
    const float left = x - t.m_fPivotX, top = y - t.m_fPivotY;
    if (s.m_nBgAndBorderFlags & JCNodeStyle::kBackground) {
        context->setFillStyle(s.m_nBgColor);
        context->fillRect(left, top, node->m_fWidth, node->m_fHeight);
    }
    if (s.m_nBgAndBorderFlags & JCNodeStyle::kBorder) {
        context->setStrokeStyle(s.m_nBorderColor);
        context->strokeRect(left, top, node->m_fWidth, node->m_fHeight);
    }
    runNext(node, context, x, y);
    context->restore();
}

void JCNode2DRenderer::graphics(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    if (JCGraphics* g = node->m_pGraphics) {
        const JCNodeStyle::TransformInfo& t = node->m_kStyle.transform();
        // The list's transforms, alpha and blending are its own: what it leaves set must
        // not reach the node's children, its siblings or the canvas's next frame.
        context->save();
        g->renderGraphics(context, x - t.m_fPivotX, y - t.m_fPivotY);
        context->restore();
    }
    runNext(node, context, x, y);
}

// Replays the node's recorded canvas commands through the canvas that owns the context. Without a
// list or an owner this part is skipped and the chain goes on.
void JCNode2DRenderer::custom(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    JCMemClass* list = node->m_pCustomList;
    JCHtml5Render* owner = context->getOwner();
    if (list != nullptr && owner != nullptr) {
        const JCNodeStyle::TransformInfo& t = node->m_kStyle.transform();
        context->save();
        // The records carry their own coordinates, so the node's position and pivot must be put
        // into the matrix.
        context->translate(x - t.m_fPivotX, y - t.m_fPivotY);
        // The list is read again on each draw, so the read position left by the last one must go
        // back to the start.
        list->m_nReadPos = 0;
        if (list->m_nDataSize != 0) {
            while (list->m_pBuffer != nullptr && list->m_nReadPos < list->m_nDataSize) {
                const auto before = list->m_nReadPos;
                owner->runRenderCmd(*list);
                // A record that does not move the read position would repeat for good.
                if (list->m_nReadPos <= before) break;
            }
        }
        context->restore();
    }
    runNext(node, context, x, y);
}

void JCNode2DRenderer::childs(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    // The count covers all slots, including null, hidden and culled children. Relaxed order is
    // enough because the add orders no other data.
    JCNode::s_nNodeCount.fetch_add(static_cast<int32_t>(node->m_vChildren.size()), std::memory_order_relaxed);
    const JCNodeStyle::TransformInfo& t = node->m_kStyle.transform();
    const float ox = x - t.m_fPivotX, oy = y - t.m_fPivotY;
    const Rectangle* scroll = node->m_kStyle.m_pScrollRect.get();
    // Indexed: a child's drawing never changes the array, but a copy of the pointers is
    // not needed either.
    const size_t n = node->m_vChildren.size();
    // Children outside the scroll rectangle are skipped here. The test uses the child's position
    // and size alone, so a child that draws beyond its width and height can be left out while part
    // of it would show.
    if (scroll != nullptr && node->m_bOptimizeScrollRect) {
        for (size_t i = 0; i < n; ++i) {
            auto* child = static_cast<JCNode2D*>(node->m_vChildren[i]);
            if (child == nullptr) continue;
            // The cast above is unchecked, so the type must be tested before fields of a 2D node
            // are read. Nodes of another type are drawn without a visibility or rectangle test.
            if (child->m_nNodeType != NODE_TYPE_2D) {
                child->render(context, ox, oy);
                continue;
            }
            const Rectangle r(child->m_fX, child->m_fY, child->m_fWidth, child->m_fHeight);
            if (child->m_kStyle.m_bVisible && scroll->intersects(&r)) child->render(context, ox, oy);
        }
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        auto* child = static_cast<JCNode2D*>(node->m_vChildren[i]);
        if (child == nullptr) continue;
        // The type is tested first for the same reason: m_kStyle is read only on a 2D node.
        if (child->m_nNodeType != NODE_TYPE_2D || child->m_kStyle.m_bVisible) child->render(context, ox, oy);
    }
}

}  // namespace omsa
