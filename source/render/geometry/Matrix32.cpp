/*
 * Composes 2D affine transforms and maintains the two flags alongside the linear part. transform,
 * translate, rotate and scale put the new step before the existing mapping, in the matrix's local
 * space; concat and skew put it after, so skew also changes tx and ty. Code that writes the
 * coefficient fields directly has to call calcTSR itself, since translate and
 * Rectangle::applyMatrix choose their path by the flags.
 */
#include "render/geometry/Matrix32.h"

#include <cmath>

namespace omsa {

void Matrix32::identity() {
    a = d = 1.f;
    b = c = tx = ty = 0.f;
    m_nOnlyTrans = 1;
    m_nHasRotate = 0;
}

void Matrix32::calcTSR() {
    if (a == 1.f && b == 0.f && c == 0.f && d == 1.f) {
        m_nOnlyTrans = 1;
        m_nHasRotate = 0;
        return;
    }
    m_nOnlyTrans = 0;
    // A pure scale ends with both flags 0: a = d = 2 with b = c = 0 is neither translation only
    // nor rotated.
    m_nHasRotate = (std::fabs(static_cast<double>(b)) > 0.0001 || std::fabs(static_cast<double>(c)) > 0.0001) ? 1 : 0;
}

void Matrix32::setTransform(float na, float nb, float nc, float nd, float ntx, float nty) {
    a = na;
    b = nb;
    c = nc;
    d = nd;
    tx = ntx;
    ty = nty;
    calcTSR();
}

void Matrix32::transform(float A, float B, float C, float D, float TX, float TY) {
    // Each line below needs the old linear part, the translation included, after a to d have been
    // overwritten.
    const float a0 = a, b0 = b, c0 = c, d0 = d;
    a = a0 * A + c0 * B;
    b = b0 * A + d0 * B;
    c = a0 * C + c0 * D;
    d = b0 * C + d0 * D;
    tx = tx + a0 * TX + c0 * TY;
    ty = ty + b0 * TX + d0 * TY;
    calcTSR();
}

void Matrix32::concat(const Matrix32* m) { mul(this, this, m); }

void Matrix32::mul(Matrix32* out, const Matrix32* m1, const Matrix32* m2) {
    // Both operands are copied before the first write because concat passes this as out and as m1.
    // Moving by (10, 0) and then scaling by 2 gives tx = 0 + 10 * 2 + 0 = 20.
    const float a0 = m1->a, b0 = m1->b, c0 = m1->c, d0 = m1->d, tx0 = m1->tx, ty0 = m1->ty;
    const float ma = m2->a, mb = m2->b, mc = m2->c, md = m2->d, mtx = m2->tx, mty = m2->ty;
    out->a = a0 * ma + b0 * mc;
    out->b = a0 * mb + b0 * md;
    out->c = c0 * ma + d0 * mc;
    out->d = c0 * mb + d0 * md;
    out->tx = mtx + tx0 * ma + ty0 * mc;
    out->ty = mty + tx0 * mb + ty0 * md;
    out->calcTSR();
}

void Matrix32::fromSRT(Matrix32* out, float sx, float sy, float angle, float tx, float ty) {
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    out->a = cs * sx;
    out->b = sn * sx;
    out->c = -sn * sy;
    out->d = cs * sy;
    out->tx = tx;
    out->ty = ty;
    out->calcTSR();
}

void Matrix32::translate(float x, float y) {
    // With an identity linear part the offset needs no mapping, so the multiplication is skipped.
    // With a = 2 and b = 0, translate(5, 0) adds 10 to tx.
    if (m_nOnlyTrans == 0) {
        const float mx = a * x + c * y;
        const float my = b * x + d * y;
        x = mx;
        y = my;
    }
    tx += x;
    ty += y;
}

void Matrix32::rotate(float angle) {
    if (angle == 0.f) return;
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    const float a0 = a, b0 = b, c0 = c, d0 = d;
    a = a0 * cs + c0 * sn;
    b = b0 * cs + d0 * sn;
    c = c0 * cs - a0 * sn;
    d = d0 * cs - b0 * sn;
    m_nOnlyTrans = 0;
    // Set for any non-zero angle, even one that leaves b and c below calcTSR's threshold.
    // Rectangle::applyMatrix then takes its min/max path, which also holds for an unrotated
    // matrix.
    m_nHasRotate = 1;
}

void Matrix32::scale(float sx, float sy) {
    if (sx == 1.f && sy == 1.f) return;
    a *= sx;
    b *= sx;
    c *= sy;
    d *= sy;
    // Scaling by 2 and then by 0.5 restores the linear part but leaves this at 0 until calcTSR
    // runs; translate then does the full multiplication with the same result.
    m_nOnlyTrans = 0;
}

void Matrix32::skew(float ax, float ay) {
    const float sx = std::sin(ax), cx = std::cos(ax);
    const float sy = std::sin(ay), cy = std::cos(ay);
    auto apply = [&](float& p, float& q) {
        const float p0 = p, q0 = q;
        p = cy * p0 + sx * q0;
        q = sy * p0 + cx * q0;
    };
    apply(a, b);
    apply(c, d);
    apply(tx, ty);
    calcTSR();
}

bool Matrix32::isIdentity() const {
    return a == 1.f && b == 0.f && c == 0.f && d == 1.f && tx == 0.f && ty == 0.f;
}

float Matrix32::getScaleX() const { return std::sqrt(a * a + b * b); }

float Matrix32::getScaleY() const { return std::sqrt(c * c + d * d); }

}  // namespace omsa
