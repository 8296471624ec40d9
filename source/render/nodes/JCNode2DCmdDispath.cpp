/*
 * Turns command records into calls on the node this dispatcher owns. dispatchRenderCmd takes a
 * record from the stream and uses its id to pick a handler, which reads the arguments and passes
 * them to the node. Records that name another object carry its id, which is looked up in the
 * dispatcher table when the record runs, so that object must be registered before the record
 * arrives. What an unknown id does differs by command: some clear the node's setting, others leave
 * it as it was.
 */
#include "render/nodes/JCNode2DCmdDispath.h"

#include "common/util/Log.h"
#include "render/canvas/JCHtml5Render.h"
#include "render/JCCmdDispathManager.h"
#include "render/graphics/JCGraphics.h"
#include "render/graphics/JCGraphicsCmdDispath.h"
#include "render/nodes/JCNode2D.h"

namespace omsa {

// Built from the same rows as the ids, so the position of a handler is its command id: entry 4 is
// _rendercmd_pivot.
const JCNode2DCmdDispath::Handler JCNode2DCmdDispath::s_vProcFunctions[] = {
#define OMSA_X(id, name, args) &JCNode2DCmdDispath::_rendercmd_##name,
    OMSA_NODE2D_CMDS(OMSA_X)
#undef OMSA_X
};

// The node gets the dispatcher's own id. The table pointer is borrowed and may be null, which is
// why the handlers that look up ids test it first.
JCNode2DCmdDispath::JCNode2DCmdDispath(int id, const JCRenderManagers& managers, JCCmdDispathManager* table)
    : m_pCmdDispathManager(table), m_pNode(std::make_unique<JCNode2D>(id, managers, table)) {}

// Defined here because the header only forward-declares JCNode2D, and unique_ptr needs the
// complete type to delete it.
JCNode2DCmdDispath::~JCNode2DCmdDispath() = default;

// The result is true even when no record could be taken; in that case no handler runs.
bool JCNode2DCmdDispath::dispatchRenderCmd(JCMemClass& stream, int) {
    JCCmdReader r;
    if (JCCmdReader::take(stream, kNode2DStream, r)) (this->*s_vProcFunctions[r.cmd()])(r);
    return true;
}

JCNode2D* JCNode2DCmdDispath::nodeAt(int32_t id) const {
    if (m_pCmdDispathManager == nullptr) return nullptr;
    JCICmdDispatch* d = m_pCmdDispathManager->getDispath(id);
    return d != nullptr ? d->getNode2D() : nullptr;
}

// The index is read only after the child is found; for an unknown id the node's children stay
// unchanged.
void JCNode2DCmdDispath::_rendercmd_addChildAt(JCCmdReader& r) {
    const int32_t id = r.i();
    JCNode2D* child = nodeAt(id);
    if (child == nullptr) {
        LOGE("JCNode2DCmdDispath::_rendercmd_addChildAt error can't find the node id=%d", id);
        return;
    }
    m_pNode->addChildAt(child, r.i());
}

void JCNode2DCmdDispath::_rendercmd_removeChild(JCCmdReader& r) {
    const int32_t id = r.i();
    JCNode2D* child = nodeAt(id);
    if (child == nullptr) {
        LOGE("JCNode2DCmdDispath::_rendercmd_removeChild error can't find the node id=%d", id);
        return;
    }
    m_pNode->removeChild(child);
}

void JCNode2DCmdDispath::_rendercmd_size(JCCmdReader& r) {
    // The braces fix the order of the two reads. As plain call arguments they could be evaluated
    // in either order, and x and y could change places.
    const float v[2] = {r.f(), r.f()};
    m_pNode->size(v[0], v[1]);
}
void JCNode2DCmdDispath::_rendercmd_pos(JCCmdReader& r) {
    const float v[2] = {r.f(), r.f()};
    m_pNode->pos(v[0], v[1]);
}
void JCNode2DCmdDispath::_rendercmd_pivot(JCCmdReader& r) {
    const float v[2] = {r.f(), r.f()};
    m_pNode->pivot(v[0], v[1]);
}
void JCNode2DCmdDispath::_rendercmd_scale(JCCmdReader& r) {
    const float v[2] = {r.f(), r.f()};
    m_pNode->scale(v[0], v[1]);
}
void JCNode2DCmdDispath::_rendercmd_skew(JCCmdReader& r) {
    const float v[2] = {r.f(), r.f()};
    m_pNode->skew(v[0], v[1]);
}
void JCNode2DCmdDispath::_rendercmd_rotate(JCCmdReader& r) { m_pNode->rotate(r.f()); }
void JCNode2DCmdDispath::_rendercmd_bgColor(JCCmdReader& r) { m_pNode->bgColor(r.u()); }
// The node has no use for its font or text: the records are stepped over.
void JCNode2DCmdDispath::_rendercmd_font(JCCmdReader&) {}
void JCNode2DCmdDispath::_rendercmd_text(JCCmdReader&) {}

void JCNode2DCmdDispath::_rendercmd_transform(JCCmdReader& r) {
    float m[6];
    r.read(m);
    m_pNode->transform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

void JCNode2DCmdDispath::_rendercmd_setTransform(JCCmdReader& r) {
    float m[6];
    r.read(m);
    m_pNode->setTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

void JCNode2DCmdDispath::_rendercmd_alpha(JCCmdReader& r) { m_pNode->alpha(r.f()); }
void JCNode2DCmdDispath::_rendercmd_filter(JCCmdReader& r) {
    float v[4];
    r.read(v);
    m_pNode->filter(v[0], v[1], v[2], v[3]);
}
void JCNode2DCmdDispath::_rendercmd_visible(JCCmdReader& r) { m_pNode->visible(r.i() != 0); }
void JCNode2DCmdDispath::_rendercmd_blendMode(JCCmdReader& r) { m_pNode->blendMode(r.i()); }
void JCNode2DCmdDispath::_rendercmd_scrollRect(JCCmdReader& r) {
    float v[4];
    r.read(v);
    m_pNode->scrollRect(v[0], v[1], v[2], v[3]);
}

// An id that leads to no node passes null to mask, without a log line.
void JCNode2DCmdDispath::_rendercmd_mask(JCCmdReader& r) {
    m_pNode->mask(nodeAt(r.i()));
}

// The cast gives null both for an empty slot and for a dispatcher of another kind. Either way the
// node's previous graphics are replaced by null rather than kept.
void JCNode2DCmdDispath::_rendercmd_graphics(JCCmdReader& r) {
    const int32_t id = r.i();
    auto* d = m_pCmdDispathManager != nullptr
                  ? dynamic_cast<JCGraphicsCmdDispath*>(m_pCmdDispathManager->getDispath(id))
                  : nullptr;
    if (d == nullptr || d->getGraphics() == nullptr) {
        m_pNode->graphics(nullptr, true);
        LOGE("JCNode2DCmdDispath::_rendercmd_graphics error can't find the graphics id=%d", id);
        return;
    }
    m_pNode->graphics(d->getGraphics(), true);
}

// An id outside the table clears the custom list, while an id inside it that is no canvas, or a
// canvas without a context, leaves the list as it was. With 10 slots, id 10 clears and id 3 naming
// a node changes nothing.
void JCNode2DCmdDispath::_rendercmd_custom(JCCmdReader& r) {
    const int32_t id = r.i();
    if (m_pCmdDispathManager == nullptr || id < 0 || id >= m_pCmdDispathManager->getDispathCount()) {
        m_pNode->custom(nullptr);
        LOGE("JCNode2DCmdDispath::_rendercmd_custom error can't find the graphics id=%d", id);
        return;
    }
    auto* canvas = dynamic_cast<JCHtml5Render*>(m_pCmdDispathManager->getDispath(id));
    if (canvas == nullptr || canvas->getContext() == nullptr) return;
    m_pNode->custom(canvas->getContext()->getSaveCmd());
}

void JCNode2DCmdDispath::_rendercmd_removeType(JCCmdReader& r) { m_pNode->removeType(r.i()); }
void JCNode2DCmdDispath::_rendercmd_cacheAs(JCCmdReader& r) { m_pNode->cacheAs(r.i()); }
void JCNode2DCmdDispath::_rendercmd_border(JCCmdReader& r) { m_pNode->border(r.u()); }
void JCNode2DCmdDispath::_rendercmd_optimizeScrollRect(JCCmdReader& r) { m_pNode->optimizeScrollRect(r.i() != 0); }
void JCNode2DCmdDispath::_rendercmd_blurFilter(JCCmdReader& r) { m_pNode->blurFilter(r.f()); }
void JCNode2DCmdDispath::_rendercmd_glowFilter(JCCmdReader& r) {
    const uint32_t colour = r.u();
    float v[3];
    r.read(v);
    m_pNode->glowFilter(colour, v[0], v[1], v[2]);
}

void JCNode2DCmdDispath::_rendercmd_filterMatrix(JCCmdReader& r) {
    float values[20];
    // One read fills all 20 floats: values 0 to 15 are the matrix and 16 to 19 the offset.
    r.read(values);
    m_pNode->filterMatrix(values, values + 16);
}

void JCNode2DCmdDispath::_rendercmd_repaint(JCCmdReader&) { m_pNode->repaint(); }
void JCNode2DCmdDispath::_rendercmd_setZOrder(JCCmdReader& r) { m_pNode->setZOrder(r.f()); }
void JCNode2DCmdDispath::_rendercmd_updateZOrder(JCCmdReader&) { m_pNode->updateOrder(); }

void JCNode2DCmdDispath::_rendercmd_drawToCanvas(JCCmdReader& r) {
    if (m_pCmdDispathManager == nullptr) return;
    auto* canvas = dynamic_cast<JCHtml5Render*>(m_pCmdDispathManager->getDispath(r.i()));
    if (canvas == nullptr) return;
    // Separate declarators are evaluated left to right, so x is read before y.
    const float x = r.f(), y = r.f();
    m_pNode->drawToCanvas(canvas, x, y);
}

}  // namespace omsa
