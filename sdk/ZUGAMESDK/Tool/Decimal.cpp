// Exact decimal arithmetic for money; see Decimal.h.
#include "sdk/ZUGAMESDK/Tool/Decimal.h"

#include <algorithm>

namespace {

// Keeps a number as a whole value and a count of decimal places, so 12.50 is 1250 with scale 2 and
// no binary fraction is involved. parse builds that pair, the operators work on it in integers,
// and toString puts the point back. The limit is 38 digits because a signed 128-bit integer ends
// near 1.7 * 10^38.
constexpr int kMaxDigits = 38;

__int128 pow10(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// |v| < 10^38: what the type promises to hold.
bool fits(__int128 v) {
    const __int128 limit = pow10(kMaxDigits);
    return v < limit && v > -limit;
}

}  // namespace

Decimal Decimal::notANumber() {
    Decimal d;
    d.m_bNaN = true;
    return d;
}

Decimal Decimal::parse(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    Decimal d;
    int digits = 0;
    bool point = false;
    bool any = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        any = true;
        // Zeros after the point do count: "0.05" becomes 5 with scale 2.
        if (d.m_nValue == 0 && c == '0' && !point) continue;  // leading zeros
        if (++digits > kMaxDigits) return notANumber();
        d.m_nValue = d.m_nValue * 10 + (c - '0');
        if (point) ++d.m_nScale;
    }
    // A lone sign or point ends here, while "0" passes although its digit was skipped.
    if (!any) return notANumber();
    if (negative) d.m_nValue = -d.m_nValue;
    return d;
}

Decimal Decimal::operator-(const Decimal& other) const {
    if (m_bNaN || other.m_bNaN) return notANumber();
    Decimal r;
    // Both sides are brought to the larger scale: 10 - 0.25 becomes 1000 - 25 = 975 with scale 2,
    // or 9.75.
    r.m_nScale = std::max(m_nScale, other.m_nScale);
    const int up = r.m_nScale - m_nScale;
    const int otherUp = r.m_nScale - other.m_nScale;
    const __int128 a = m_nValue * pow10(up);
    const __int128 b = other.m_nValue * pow10(otherUp);
    if (!fits(a) || !fits(b)) return notANumber();
    r.m_nValue = a - b;
    if (!fits(r.m_nValue)) return notANumber();
    return r;
}

Decimal Decimal::operator*(const Decimal& other) const {
    if (m_bNaN || other.m_bNaN) return notANumber();
    Decimal r;
    const __int128 a = m_nValue < 0 ? -m_nValue : m_nValue;
    const __int128 b = other.m_nValue < 0 ? -other.m_nValue : other.m_nValue;
    // Tested by division, before multiplying, because signed overflow is undefined; a zero has to
    // skip the division.
    if (a != 0 && b > pow10(kMaxDigits) / a) return notANumber();
    r.m_nValue = m_nValue * other.m_nValue;
    r.m_nScale = m_nScale + other.m_nScale;
    return r;
}

Decimal Decimal::rounded(int scale, Rounding) const {
    if (m_bNaN || m_nScale <= scale) return *this;
    const __int128 unit = pow10(m_nScale - scale);
    __int128 q = m_nValue / unit;  // towards zero
    // Division has already moved a negative value up, so only positives need the step. To two
    // places, 1.231 gives 1.24 and -1.239 gives -1.23.
    if (m_nValue > 0 && m_nValue % unit != 0) ++q;
    Decimal r;
    r.m_nValue = q;
    r.m_nScale = scale;
    return r;
}

std::string Decimal::toString() const {
    if (m_bNaN) return "NaN";
    __int128 v = m_nValue;
    int scale = m_nScale;
    while (scale > 0 && v % 10 == 0) {
        v /= 10;
        --scale;
    }
    const bool negative = v < 0;
    if (negative) v = -v;
    std::string digits;
    // Runs at least once, so zero gives "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    if (scale > 0) {
        // Leaves a digit before the point: 5 with scale 2 is padded to "005" and becomes "0.05".
        if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale - digits.size() + 1, '0');
        digits.insert(digits.end() - scale, '.');
    }
    return negative ? "-" + digits : digits;
}
