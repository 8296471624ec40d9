/*
 * Drives one UIEditBox for the script: geometry is converted to whole points and kept here, while
 * text, colour and input rules go straight to the view. Each geometry setter stores its own value
 * and lays the box out again from all four, so they may be called in any order. The input rules
 * set here take effect in the delegate, which reads them back from the view as the user types.
 */
#include "platform/OmsaEditBox.h"

#include <nlohmann/json.hpp>

#include "common/util/Log.h"
#include "oskit/EventLog.h"
#include "platform/OmsaEditBoxDelegate.h"

OmsaEditBox::OmsaEditBox(oskit::View* parentView, const std::shared_ptr<OmsaEditBoxDelegate>& delegate,
                         float screenRatio)
    : m_pParentView(parentView), m_fRetinaValue(screenRatio > 0 ? screenRatio : 1.0f) {
    m_pEditBox = std::make_shared<UIEditBox>();
    m_pEditBox->setDelegate(delegate);
    setLayoutParams();
    m_pEditBox->setBackgroundColor({1, 1, 1, 0});
    m_pEditBox->setFont(kFontName, 16);
    m_pEditBox->setAutocapitalizationType(oskit::Autocapitalization::None);
    if (m_pParentView != nullptr) m_pParentView->addSubview(m_pEditBox);
    m_pEditBox->setHidden(true);
}

OmsaEditBox::~OmsaEditBox() {
    // The delegate hears nothing of the box going away.
    m_pEditBox->setDelegate(nullptr);
    // Giving up the focus can end editing, a callback that would move the GL view; the delegate is
    // therefore detached before this.
    m_pEditBox->resignFirstResponder();
    m_pEditBox->removeFromSuperview();
}

void OmsaEditBox::setPosX(int x) {
    // Truncated, not rounded: 101 pixels at a ratio of 2 are 50 points.
    m_nPosX = toPoints(x);
    setLayoutParams();
}

void OmsaEditBox::setPosY(int y) {
    m_nPoyY = toPoints(y);
    setLayoutParams();
}

void OmsaEditBox::setWidth(int width) {
    m_nWidth = toPoints(width);
    setLayoutParams();
}

void OmsaEditBox::setHeight(int height) {
    m_nHeight = toPoints(height);
    setLayoutParams();
}

void OmsaEditBox::setLayoutParams() {
    m_pEditBox->setFrame({0, 0, static_cast<double>(m_nWidth), static_cast<double>(m_nHeight)});
    // The frame above carries the size with its origin at 0, so the centre has to be set after it.
    // The halves are integer divisions: x 10 and width 25 give a centre of 22, not 22.5.
    m_pEditBox->setCenter({static_cast<double>(m_nPosX + m_nWidth / 2), static_cast<double>(m_nPoyY + m_nHeight / 2)});
}

void OmsaEditBox::setValue(const std::string& text) { m_pEditBox->setText(text); }

std::string OmsaEditBox::getValue() const { return m_pEditBox ? m_pEditBox->text() : std::string(); }

void OmsaEditBox::setTextColor(float red, float green, float blue, float alpha) {
    m_pEditBox->setTextColor({red, green, blue, alpha});
}

// Unlike the geometry, the font size keeps its fraction: 25 at a ratio of 2 is 12.5 points.
void OmsaEditBox::setTextSize(int size) { m_pEditBox->setFont(kFontName, size / m_fRetinaValue); }

void OmsaEditBox::setVisible(bool visible) { m_pEditBox->setHidden(!visible); }

void OmsaEditBox::setFocus(bool focus) {
    if (focus) {
        m_pEditBox->becomeFirstResponder();
        m_pEditBox->setHidden(false);
    } else {
        m_pEditBox->resignFirstResponder();
        m_pEditBox->setHidden(true);
    }
}

void OmsaEditBox::setPasswordType(bool secure) { m_pEditBox->setSecureTextEntry(secure); }

void OmsaEditBox::setNumberOnly(bool on) { m_pEditBox->setNumberOnly(on); }

void OmsaEditBox::setForbidEdit(bool on) { m_pEditBox->setForbidEdit(on); }

void OmsaEditBox::setMultiAble(bool on) {
    LOGI(">>>>>>>>>>>>>>>>>>>>>>>");
    m_pEditBox->setMultiAble(on);
}

void OmsaEditBox::setRegular(const std::string& pattern) { m_pEditBox->setRegular(pattern); }

void OmsaEditBox::setMaxLength(int length) {
    // The delegate's filter asks the view for its limit, not this copy; a limit of -1 there skips
    // the length and keyboard-language checks.
    m_nMaxLength = length;
    m_pEditBox->SetMaxLength(length);
}

void OmsaEditBox::recordState() const {
    oskit::EventLog& log = oskit::EventLog::shared();
    if (!log.isOpen()) return;
    const oskit::Rect& f = m_pEditBox->frame();
    nlohmann::ordered_json fields;
    fields["frame"] = {f.x, f.y, f.width, f.height};
    fields["hidden"] = m_pEditBox->isHidden();
    // Typed text is game input and is shown; a password is not: its length only.
    if (m_pEditBox->isSecureTextEntry()) {
        // Counted in UTF-16 units, so a character outside the basic plane counts as two.
        fields["length"] = m_pEditBox->text16().size();
    } else {
        fields["text"] = m_pEditBox->text();
    }
    fields["secure"] = m_pEditBox->isSecureTextEntry();
    fields["fontSize"] = m_pEditBox->fontSize();
    fields["firstResponder"] = m_pEditBox->isFirstResponder();
    log.record("editbox", fields);
}
