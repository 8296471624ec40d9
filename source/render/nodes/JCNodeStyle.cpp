/*
 * Writes a node's transform parameters, every setter going through ownTransform so that the shared
 * neutral record is copied before the first write. Setting a value equal to the neutral one still
 * gives the node its own record, which hasOwnTransform then reports.
 */
#include "render/nodes/JCNodeStyle.h"

namespace omsa {

const JCNodeStyle::TransformInfo JCNodeStyle::_TF_EMPTY{};

JCNodeStyle::TransformInfo& JCNodeStyle::ownTransform() {
    if (!m_pTransform) m_pTransform = std::make_unique<TransformInfo>(_TF_EMPTY);
    return *m_pTransform;
}

void JCNodeStyle::setPoivt(float x, float y) {
    TransformInfo& t = ownTransform();
    t.m_fPivotX = x;
    t.m_fPivotY = y;
}

void JCNodeStyle::setScale(float x, float y) {
    TransformInfo& t = ownTransform();
    t.m_fScaleX = x;
    t.m_fScaleY = y;
}

// The stored angle is in radians: 90 degrees becomes about 1.5708.
void JCNodeStyle::setRotateAngle(float degrees) { ownTransform().m_fRotate = degrees * kDegToRad; }

void JCNodeStyle::setSkewAngle(float x, float y) { setSkewRadian(x * kDegToRad, y * kDegToRad); }

void JCNodeStyle::setRotateRadian(float radians) { ownTransform().m_fRotate = radians; }

void JCNodeStyle::setSkewRadian(float x, float y) {
    TransformInfo& t = ownTransform();
    t.m_fSkewX = x;
    t.m_fSkewY = y;
}

}  // namespace omsa
