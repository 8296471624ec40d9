#pragma once
// An exact decimal number for money texts: a signed integer of up to 38 digits and a
// count of decimal places, as the system's decimal numbers hold amounts. Parsing stops at
// the first character that is no part of a number; a text without digits, or one too
// long to hold, is not a number ("NaN"), and so is every result computed from one.
#include <string>

class Decimal {
public:
    enum class Rounding { Up };  // towards positive infinity

    static Decimal parse(const std::string& text);
    static Decimal notANumber();

    bool isNaN() const { return m_bNaN; }
    Decimal operator-(const Decimal& other) const;
    Decimal operator*(const Decimal& other) const;
    // The value at most scale decimal places, rounded up.
    Decimal rounded(int scale, Rounding mode) const;
    // Shortest text: no trailing zeros after the point, no point for a whole number,
    // "-" for negatives, "NaN" for no number.
    std::string toString() const;

private:
    bool m_bNaN = false;
    __int128 m_nValue = 0;  // the number times 10^m_nScale
    int m_nScale = 0;
};
