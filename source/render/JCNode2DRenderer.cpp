/*
 * Draws a 2D node by running a chain of small steps picked by the node's m_nType bit mask.
 * renderNode looks the mask up in a shared table, and a slot that still holds INITRENDER builds
 * its chain on first use, stores it and runs it. A step can set context state or draw, hands on
 * through runNext, then puts back what it set, so its effect covers the steps of higher bits.
 * Nodes with equal masks share a chain, so links keep no data about a node. The table is empty
 * until initAll has run, and nothing is drawn from an empty table.
 */
#include "render/JCNode2DRenderer.h"

#include <algorithm>
#include <set>

#include "common/JCMemClass.h"
#include "common/util/Log.h"
#include "render/Html5Render/JCHtml5Context.h"
#include "render/Html5Render/JCHtml5Render.h"
#include "render/JCNode2D.h"

namespace omsa {

// The end mark of every chain. Its null next makes m_pNext point back at itself, so code that
// walks a chain must stop here or it would loop for good.
JCNode2DRenderer JCNode2DRenderer::NORENDER(0, nullptr);
JCNode2DRenderer JCNode2DRenderer::INITRENDER(JCNode2DRenderer::kInitRenderType, nullptr);
std::vector<JCNode2DRenderer*> JCNode2DRenderer::m_vVectorRenderers;
int JCNode2DRenderer::s_nUsers = 0;

// A null next becomes NORENDER, so m_pNext is never null. A type that is no listed case keeps the
// empty step.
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
    // Users are counted: the first call builds the table and later ones just add to the count that
    // clearAll takes down.
    if (s_nUsers++ > 0) return;
    m_vVectorRenderers.assign(kTableSize, &INITRENDER);
    m_vVectorRenderers[0] = &NORENDER;
    // A single image, also with its graphics bit, a transform and an alpha.
    auto* single = new JCNode2DRenderer(1, nullptr);
    // The mask grows by one bit per round, giving 1, 513, 517 and 519. Slots 513 and 517 are then
    // replaced below, so this link stays in slots 1 and 519.
    int mask = 0;
    for (int bit : {1, 512, 4, 2}) {
        mask |= bit;
        m_vVectorRenderers[static_cast<size_t>(mask)] = single;
    }
    m_vVectorRenderers[513] = new JCNode2DRenderer(513, nullptr);
    m_vVectorRenderers[517] = new JCNode2DRenderer(517, nullptr);
}

// Frees the table when the last user leaves. Afterwards tableEntry returns null for any mask until
// initAll builds the table again.
void JCNode2DRenderer::clearAll() {
    if (s_nUsers > 0 && --s_nUsers > 0) return;
    // One link can sit in several slots, as the single-image link does, so links are gathered in a
    // set and deleted once each. The two static renderers are left out because they were not
    // allocated with new.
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

// Builds from the highest bit down, putting each new link in front, so the lowest bit runs first.
// Mask 2054 (2048 + 4 + 2) gives alpha, then transform, then childs. Bit 1 gets no link, so 2049
// gives childs alone, and a mask without any bit from 2 to 2048 gives NORENDER.
JCNode2DRenderer* JCNode2DRenderer::getTypeRenderer(int mask) {
    JCNode2DRenderer* chain = nullptr;
    for (int bit = 2048; bit >= 2; bit >>= 1) {
        if (mask & bit) chain = new JCNode2DRenderer(bit, chain);
    }
    return chain != nullptr ? chain : &NORENDER;
}

JCNode2DRenderer* JCNode2DRenderer::tableEntry(int mask) {
    if (mask < 0 || mask >= static_cast<int>(m_vVectorRenderers.size())) return nullptr;
    return m_vVectorRenderers[static_cast<size_t>(mask)];
}

void JCNode2DRenderer::renderNode(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    JCNode2DRenderer* entry = tableEntry(node->m_nType);
    if (entry != nullptr && context != nullptr) entry->runRender(node, context, x, y);
}

void JCNode2DRenderer::initRenderFunction(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    const int mask = node->m_nType;
    JCNode2DRenderer* chain = getTypeRenderer(mask);
    // Stored before it runs, so a lookup of the same mask during the run finds this chain.
    // Otherwise a second one would be built and replace it, and clearAll could no longer reach the
    // first. The index is in range because renderNode came here through tableEntry.
    m_vVectorRenderers[static_cast<size_t>(mask)] = chain;
    chain->runRender(node, context, x, y);
}

// ---- The steps ----

void JCNode2DRenderer::no(JCNode2D*, JCHtml5Context*, float, float) {}

void JCNode2DRenderer::image(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    image2(node, context, x, y);
}

void JCNode2DRenderer::image2(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    // The single image of a retained graphics list is drawn here once such lists can be
    // attached; until then no node carries one.
    runNext(node, context, x, y);
}

void JCNode2DRenderer::alpha(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    // At 0.01 or below, the rest of the chain is skipped, children included.
    if (static_cast<double>(node->m_kStyle.m_fAlpha) <= 0.01) return;
    const float old = context->state()->m_fAlpha;
    // Alpha multiplies down the tree: 0.5 inside a parent at 0.5 draws at 0.25.
    context->state()->m_fAlpha = old * node->m_kStyle.m_fAlpha;
    runNext(node, context, x, y);
    // The state record may have moved while the subtree saved and restored.
    context->state()->m_fAlpha = old;
}

void JCNode2DRenderer::transform(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    const Matrix32* m = node->getTransform();
    // With no link after this one there is nothing to transform, so the save and restore are
    // spared.
    if (m == nullptr || m_pNext == &NORENDER) {
        runNext(node, context, x, y);
        return;
    }
    context->save();
    // The offset goes into the matrix: tx 10 with x 5 moves the origin by 15. The next links
    // therefore get 0, 0, as passing x and y on would apply the offset twice.
    context->transform(m->a, m->b, m->c, m->d, m->tx + x, m->ty + y);
    runNext(node, context, 0.f, 0.f);
    context->restore();
}

void JCNode2DRenderer::blend(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    const uint16_t old = context->state()->m_nBlendType;
    // A negative blend mode leaves the inherited one in force.
    if (node->m_kStyle.m_nBlendMode >= 0) context->setGlobalCompositeOperation(node->m_kStyle.m_nBlendMode);
    runNext(node, context, x, y);
    context->state()->m_nBlendType = old;
}

void JCNode2DRenderer::canvas(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    JCHtml5Render* cache = node->getCacheCanvas();
    if (cache == nullptr) {
        LOGE("JCNode2DRenderer::canvas error");
        runNext(node, context, x, y);
        return;
    }
    // Drawing through a render-target or memory cache canvas comes with those canvases;
    // until then the subtree is drawn as it would be uncached.
    runNext(node, context, x, y);
}

void JCNode2DRenderer::colorFilter(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    const JCNodeStyle& s = node->m_kStyle;
    // The matrix wins when a node has both a matrix and a four-value filter. Its 20 floats are 16
    // of matrix followed by 4 of offset, and filter kind 2 marks it in the state.
    if (s.m_pColorMatrix) {
        context->save();
        ContextDataInfo* state = context->state();
        std::copy(s.m_pColorMatrix.get(), s.m_pColorMatrix.get() + 16, state->m_fColorMatrix);
        std::copy(s.m_pColorMatrix.get() + 16, s.m_pColorMatrix.get() + 20, state->m_fColorOffset);
        state->m_nFilterType = 2;
        runNext(node, context, x, y);
        context->restore();
        return;
    }
    if (s.m_pFilter) {
        ContextDataInfo* state = context->state();
        // This branch does without a save: it keeps the four values and the kind by hand and
        // writes them back after the subtree.
        float oldFilter[4];
        std::copy(state->m_fFilter, state->m_fFilter + 4, oldFilter);
        const uint16_t oldKind = state->m_nFilterType;
        std::copy(s.m_pFilter.get(), s.m_pFilter.get() + 4, state->m_fFilter);
        state->m_nFilterType = 1;
        runNext(node, context, x, y);
        // Fetched again because the state record may have moved during runNext, which would leave
        // the earlier pointer stale.
        state = context->state();
        std::copy(oldFilter, oldFilter + 4, state->m_fFilter);
        state->m_nFilterType = oldKind;
        return;
    }
    runNext(node, context, x, y);
}

void JCNode2DRenderer::mask(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    runNext(node, context, x, y);
}

void JCNode2DRenderer::clip(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    if (m_pNext == &NORENDER) return;
    const Rectangle* s = node->m_kStyle.m_pScrollRect.get();
    if (s == nullptr) {
        runNext(node, context, x, y);
        return;
    }
    context->save();
    // Contents move against the scroll origin: x 100 with a rectangle starting at 30 passes on 70.
    runNext(node, context, x - s->x, y - s->y);
    context->restore();
}

void JCNode2DRenderer::style(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    const JCNodeStyle& s = node->m_kStyle;
    const JCNodeStyle::TransformInfo& t = s.transform();
    context->save();
    if (s.m_nBgAndBorderFlags & JCNodeStyle::kBackground) {
        context->setFillStyle(s.m_nBgColor);
        // The pivot is taken off for the background only: x 50 with pivot 20 fills from 30.
        // runNext still gets the plain x and y, because custom and childs subtract the pivot
        // themselves.
        context->fillRect(x - t.m_fPivotX, y - t.m_fPivotY, node->m_fWidth, node->m_fHeight);
    }
    runNext(node, context, x, y);
    context->restore();
}

void JCNode2DRenderer::graphics(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    // Retained graphics lists draw here once they can be attached.
    runNext(node, context, x, y);
}

void JCNode2DRenderer::custom(JCNode2D* node, JCHtml5Context* context, float x, float y) {
    JCMemClass* list = node->m_pCustomList;
    JCHtml5Render* owner = context->getOwner();
    if (list != nullptr && owner != nullptr) {
        const JCNodeStyle::TransformInfo& t = node->m_kStyle.transform();
        context->save();
        context->translate(x - t.m_fPivotX, y - t.m_fPivotY);
        // The list is kept and replayed on each draw, so reading has to restart at its beginning.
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
    // Counts all entries of the array, including null, hidden and culled ones. Relaxed order is
    // enough for a plain tally.
    JCNode::s_nNodeCount.fetch_add(static_cast<int32_t>(node->m_vChildren.size()), std::memory_order_relaxed);
    const JCNodeStyle::TransformInfo& t = node->m_kStyle.transform();
    const float ox = x - t.m_fPivotX, oy = y - t.m_fPivotY;
    const Rectangle* scroll = node->m_kStyle.m_pScrollRect.get();
    // Indexed: a child's drawing never changes the array, but a copy of the pointers is
    // not needed either.
    const size_t n = node->m_vChildren.size();
    if (scroll != nullptr && node->m_bOptimizeScrollRect) {
        for (size_t i = 0; i < n; ++i) {
            auto* child = static_cast<JCNode2D*>(node->m_vChildren[i]);
            if (child == nullptr) continue;
            // Children of another node type are rendered without the visibility and overlap tests,
            // which read 2D fields.
            if (child->m_nNodeType != NODE_TYPE_2D) {
                child->render(context, ox, oy);
                continue;
            }
            // The box uses the child's position and size, unshifted by ox and oy, to compare with
            // the scroll rectangle. A child at x 300 is skipped when the rectangle spans 0 to 200.
            const Rectangle r(child->m_fX, child->m_fY, child->m_fWidth, child->m_fHeight);
            if (child->m_kStyle.m_bVisible && scroll->intersects(&r)) child->render(context, ox, oy);
        }
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        auto* child = static_cast<JCNode2D*>(node->m_vChildren[i]);
        if (child == nullptr) continue;
        if (child->m_nNodeType != NODE_TYPE_2D || child->m_kStyle.m_bVisible) child->render(context, ox, oy);
    }
}

}  // namespace omsa
