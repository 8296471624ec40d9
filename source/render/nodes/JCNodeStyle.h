#pragma once
// The style record of a 2D node: its transform parameters (rotation, scale, skew,
// pivot), alpha, visibility, scroll rectangle, blend mode, background and border, colour
// filters, glow and blur. The transform parameters start as the shared neutral record
// and get a private copy at the first change. Render thread only.
#include <cstdint>
#include <memory>

#include "render/geometry/Rectangle.h"

namespace omsa {

class JCNodeStyle {
public:
    // Degrees to radians, as the node's angles are stored.
    static constexpr float kDegToRad = 0.017453292f;

    struct TransformInfo {
        float m_fRotate = 0.f;
        float m_fScaleX = 1.f;
        float m_fScaleY = 1.f;
        float m_fSkewX = 0.f;
        float m_fSkewY = 0.f;
        float m_fPivotX = 0.f;
        float m_fPivotY = 0.f;
    };
    struct GlowInfo {
        uint32_t m_nColor = 0;
        float m_fBlur = 0.f;
        float m_fOffsetX = 0.f;
        float m_fOffsetY = 0.f;
    };
    // The background and border flags.
    static constexpr int32_t kBackground = 1;
    static constexpr int32_t kBorder = 2;

    // The neutral transform record every style starts with; never changed.
    static const TransformInfo _TF_EMPTY;

    JCNodeStyle() = default;
    JCNodeStyle(const JCNodeStyle&) = delete;
    JCNodeStyle& operator=(const JCNodeStyle&) = delete;

    const TransformInfo& transform() const { return m_pTransform != nullptr ? *m_pTransform : _TF_EMPTY; }
    bool hasOwnTransform() const { return m_pTransform != nullptr; }
    void setPoivt(float x, float y);
    void setScale(float x, float y);
    void setRotateAngle(float degrees);
    void setSkewAngle(float x, float y);
    void setRotateRadian(float radians);
    void setSkewRadian(float x, float y);

    float m_fAlpha = 1.f;
    int32_t m_bVisible = 1;
    std::unique_ptr<Rectangle> m_pScrollRect;
    int32_t m_nBlendMode = -1;
    uint32_t m_nBgColor = 0;
    uint32_t m_nBorderColor = 0;
    int32_t m_nBgAndBorderFlags = 0;
    // r, g, b, a.
    std::unique_ptr<float[]> m_pFilter;
    // A 4 x 4 matrix, then four offsets.
    std::unique_ptr<float[]> m_pColorMatrix;
    std::unique_ptr<GlowInfo> m_pGlow;
    float m_fBlur = 0.f;

private:
    // The private transform record, made from the neutral one on the first change.
    TransformInfo& ownTransform();

    std::unique_ptr<TransformInfo> m_pTransform;
};

}  // namespace omsa
