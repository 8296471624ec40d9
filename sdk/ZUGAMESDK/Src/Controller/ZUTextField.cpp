// The underlined text field; see ZUTextField.h.
#include "sdk/ZUGAMESDK/Src/Controller/ZUTextField.h"

// Builds a text field whose line is a subview that takes no touches, laid at y = height - 1, so a
// frame 40 high puts it at 39.
ZUTextField::ZUTextField(const oskit::Rect& frame) : oskit::TextField(frame) {
    m_pLine = std::make_shared<oskit::View>();
    m_pLine->setBackgroundColor({238 / 255.0, 111 / 255.0, 45 / 255.0, 1});
    m_pLine->setUserInteractionEnabled(false);
    addSubview(m_pLine);
    layoutLine();
}

void ZUTextField::layoutLine() { m_pLine->setFrame({0, frame().height - 1, frame().width, 1}); }
