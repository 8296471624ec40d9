#pragma once
// One emoji of the emoji keyboard: its escaped form (text, see NSStringEmoji.h) and the
// emoji itself as characters (image, UTF-8), which is what its key shows and what a tap
// inserts. Immutable once made.
#include <string>

class TCEmoji {
public:
    TCEmoji(std::string text, std::string image) : m_sText(std::move(text)), m_sImage(std::move(image)) {}

    const std::string& text() const { return m_sText; }
    const std::string& image() const { return m_sImage; }

private:
    const std::string m_sText;
    const std::string m_sImage;
};
