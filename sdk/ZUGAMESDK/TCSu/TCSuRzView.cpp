// The user centre's real-name form; see TCSuRzView.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuRzView.h"

// Builds the form through its private constructor and wires it with connect; setLoginData stores
// the login and hides the close button.
std::shared_ptr<TCSuRzView> TCSuRzView::ViewFromXib() {
    std::shared_ptr<TCSuRzView> form(new TCSuRzView());
    form->setScreenName(form->className());
    connect(form);
    return form;
}

void TCSuRzView::setLoginData(const std::shared_ptr<LoginResult>& data) {
    m_pLoginData = data;
    m_pClose->setHidden(true);
}
