#pragma once
// The runtime host's one native edit box: a text view laid over the GL view that every
// script edit box ("BrennInput") drives through the numbered edit-box operations of the
// C bridge. Positions and sizes arrive in script pixels and are divided by the screen
// ratio into points (truncated); the text view is laid out by its bounds and its centre.
// It starts hidden, on a white background of alpha 0, in "ArialMT" at 16 points.
// Main thread only, but for textCopy().
#include <memory>
#include <string>

#include "oskit/View.h"
#include "platform/UIEditBox.h"

class OmsaEditBoxDelegate;

class OmsaEditBox {
public:
    static constexpr const char* kFontName = "ArialMT";

    // The parent view (the GL view; may be null, then the box belongs to no view) is
    // borrowed and outlives the box. A ratio of 0 or less counts as 1.
    OmsaEditBox(oskit::View* parentView, const std::shared_ptr<OmsaEditBoxDelegate>& delegate, float screenRatio);
    // Takes the text view out of its parent.
    ~OmsaEditBox();
    OmsaEditBox(const OmsaEditBox&) = delete;
    OmsaEditBox& operator=(const OmsaEditBox&) = delete;

    // Script pixels: each stores value ÷ ratio and lays the box out.
    void setPosX(int x);
    void setPosY(int y);
    void setWidth(int width);
    void setHeight(int height);
    // Bounds (0, 0, width, height) and centre (x + width/2, y + height/2), the halves
    // in whole points.
    void setLayoutParams();

    void setValue(const std::string& text);
    std::string getValue() const;
    void setTextColor(float red, float green, float blue, float alpha);
    // "ArialMT" at size ÷ ratio points.
    void setTextSize(int size);
    void setVisible(bool visible);
    // True makes the text view the first responder and shows it; false resigns it and
    // hides it.
    void setFocus(bool focus);
    void setPasswordType(bool secure);
    void setNumberOnly(bool on);
    void setForbidEdit(bool on);
    void setMultiAble(bool on);
    void setRegular(const std::string& pattern);
    void setMaxLength(int length);

    // Any thread: the text as the main thread last left it.
    std::string textCopy() const { return m_pEditBox->textCopy(); }

    // Records the box's state in the event log as "editbox": its frame in points, hidden,
    // the text (its length only while secure entry is on), secure, the font size and
    // whether it is the first responder.
    void recordState() const;

    std::shared_ptr<UIEditBox> m_pEditBox;
    oskit::View* m_pParentView = nullptr;
    // In points.
    int m_nPosX = 0;
    int m_nPoyY = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nMaxLength = -1;
    float m_fRetinaValue = 1.0f;

private:
    int toPoints(int pixels) const { return static_cast<int>(static_cast<double>(pixels) / m_fRetinaValue); }
};
