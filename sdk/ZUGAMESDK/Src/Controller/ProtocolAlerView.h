#pragma once
// The agreement alert: a dimmed full-screen cover holding a white panel with the title
// (the publisher's name of the settings followed by "用户协议"), the agreement text in a
// text view that cannot be edited, and the button "确定", which removes the alert.
// In the text the first "《隐私政策》" links to "privacy://" and the first "《用户协议》"
// to "delegate://", drawn in green; nothing in the alert follows the links, and no
// callback it keeps is ever called. Main thread only; make it with create().
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oskit/Button.h"
#include "oskit/Label.h"
#include "oskit/TextView.h"

class ProtocolAlerView : public oskit::View {
public:
    using Action = std::function<void()>;
    // A link in the text: its range in UTF-16 units and its address.
    struct Link {
        oskit::TextRange range;
        std::string url;
    };

    static constexpr double kPanelWidth = 350;
    static constexpr double kPanelHeight = 300;

    // Screen-sized, built and fully transparent.
    static std::shared_ptr<ProtocolAlerView> create();
    const char* className() const override { return "ProtocolAlerView"; }

    // Shows the agreement text with its two links.
    void setStrContent(const std::string& text);
    // Adds the alert to the view, makes it opaque and keeps the three callbacks.
    void showAlert(oskit::View& view, Action cancelAction, Action privateAction, Action delegateAction);
    // The button's action: removes the alert.
    void dismissAlertView();

    const std::string& strContent() const { return m_sStrContent; }
    oskit::View& contentView() { return *m_pContentView; }
    oskit::TextView& textView() { return *m_pTextView; }
    oskit::Label& titleL() { return *m_pTitleL; }
    oskit::Button& agreeBtn() { return *m_pAgreeBtn; }
    const std::vector<Link>& links() const { return m_vLinks; }
    // How the text is set: its line spacing and the links' colour.
    double lineSpacing() const { return m_dLineSpacing; }
    static oskit::Color linkColor();

private:
    using oskit::View::View;
    void build();

    std::string m_sStrContent;
    std::shared_ptr<oskit::View> m_pContentView;
    std::shared_ptr<oskit::TextView> m_pTextView;
    std::shared_ptr<oskit::Label> m_pTitleL;
    std::shared_ptr<oskit::Button> m_pAgreeBtn;
    std::vector<Link> m_vLinks;
    double m_dLineSpacing = 0;
    Action m_fnDisagreeActionBlock;
    Action m_fnPrivateActionBlock;
    Action m_fnDelegateDisagreeActionBlock;
};
