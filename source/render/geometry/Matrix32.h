#pragma once
// A 2D affine transform. A point (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty).
// Two cached flags let callers skip work: m_nOnlyTrans is 1 while the linear part is the
// identity (the matrix only moves points), m_nHasRotate is 1 while the linear part has
// an off-diagonal term above 0.0001 (rotation or skew). The operations keep them; those
// that say so set them directly instead of recomputing them.
// The coefficients carry the names of the transform's formula, as plain public data.
#include <cstdint>

namespace omsa {

class Matrix32 {
public:
    Matrix32() = default;

    // a = d = 1, everything else 0; only a translation (of 0), not rotated.
    void identity();
    // Recomputes both flags from the linear part: exactly the identity means
    // translation only; otherwise rotated when |b| or |c| is above 0.0001.
    void calcTSR();
    void setTransform(float a, float b, float c, float d, float tx, float ty);
    // This matrix multiplied by the given one, which applies first; then calcTSR.
    void transform(float a, float b, float c, float d, float tx, float ty);
    // This matrix followed by m; then calcTSR.
    void concat(const Matrix32* m);
    // out = m1 followed by m2; out may be m1 or m2.
    static void mul(Matrix32* out, const Matrix32* m1, const Matrix32* m2);
    // Scale, then rotate by angle (radians), then translate; then calcTSR.
    static void fromSRT(Matrix32* out, float sx, float sy, float angle, float tx, float ty);
    // Moves by (x, y) in the matrix's own space; the flags stay.
    void translate(float x, float y);
    // Angle 0 changes nothing; otherwise marks the matrix rotated without recomputing.
    void rotate(float angle);
    // (1, 1) changes nothing; otherwise clears translation-only, rotated stays.
    void scale(float sx, float sy);
    void skew(float ax, float ay);
    // Inline: paths map every point they add through it.
    void transVert(float x, float y, float& outX, float& outY) const {
        outX = a * x + c * y + tx;
        outY = b * x + d * y + ty;
    }
    // Exact comparison of the six values with the identity; the flags are not read.
    bool isIdentity() const;
    float getScaleX() const;
    float getScaleY() const;

    float a = 1.f;
    float b = 0.f;
    float c = 0.f;
    float d = 1.f;
    float tx = 0.f;
    float ty = 0.f;
    int32_t m_nOnlyTrans = 1;
    int32_t m_nHasRotate = 0;
};

}  // namespace omsa
