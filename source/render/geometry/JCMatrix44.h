#pragma once
// A 4x4 matrix of floats stored row by row: m[i * 4 + j] is row i, column j.
#include <cstring>

namespace omsa {

class JCMatrix44 {
public:
    // this x other: result[i][j] is the sum over k of this[i][k] * other[k][j].
    JCMatrix44 operator*(const JCMatrix44& other) const {
        JCMatrix44 result;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                float sum = 0.f;
                for (int k = 0; k < 4; ++k) sum += m[i * 4 + k] * other.m[k * 4 + j];
                result.m[i * 4 + j] = sum;
            }
        }
        return result;
    }
    // Byte for byte, so 0 and -0 differ and a NaN equals the same NaN.
    bool operator==(const JCMatrix44& other) const { return std::memcmp(m, other.m, sizeof m) == 0; }

    float m[16] = {};
};

}  // namespace omsa
