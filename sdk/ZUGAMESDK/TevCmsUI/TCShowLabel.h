#pragma once
// A label that measures its text for folding: it shows one line of its text, and knows
// the height the whole text needs at its width (maxHeight, whole points) and how many
// lines that is (rows). Main thread.
#include <string>

#include "oskit/Label.h"

class TCShowLabel : public oskit::Label {
public:
    const char* className() const override { return "TCShowLabel"; }

    // Keeps x, y and the width the text wraps at; the label shows as many lines as its
    // frame holds.
    void setFrame(const oskit::Rect& frame);
    // The frame becomes one line of the font high; maxHeight and rows are measured.
    void setText(std::string text);

    double w() const { return m_dWidth; }
    long rows() const { return m_nRows; }
    long maxHeight() const { return m_nMaxHeight; }
    // The height of one line of the font, as of the last text set.
    double lineHeight() const { return m_dLineHeight; }
    // The lines of the text that the frame's height holds.
    int linesShown() const override;

private:
    double m_dX = 0;
    double m_dY = 0;
    double m_dWidth = 0;
    long m_nRows = 0;
    long m_nMaxHeight = 0;
    double m_dLineHeight = 0;
};
