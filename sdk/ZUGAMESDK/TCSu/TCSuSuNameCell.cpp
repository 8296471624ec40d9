// A row of the sub-account screen; see TCSuSuNameCell.h.
#include "sdk/ZUGAMESDK/TCSu/TCSuSuNameCell.h"

#include <cstdint>
#include <vector>

#include "sdk/ZUGAMESDK/Tool/UIColorXTExtention.h"
#include "sdk/ZUGAMESDK/Tool/UIImageTCColor.h"

namespace {

// Lays out one list row by hand and keeps its fold state in step with the model. The constructor
// builds the views folded, at a width of 375; setModel fills the texts and hands the model's fold
// flag to setBtnIsShow, which sets what depends on the height, while frameChanged sets what
// depends on the width. A tap on the button goes through doBtnClick, which changes the views, then
// the model, then runs the refresh callback with the stored index path, so the path must be set
// before a tap.
constexpr double kWidth = 375;
constexpr double kBtnSize = 24;

// The picture turned a quarter clockwise, as an image shown with the orientation "right";
// it keeps the picture's name.
std::shared_ptr<const oskit::Image> turnedRight(const std::shared_ptr<const oskit::Image>& image) {
    if (!image) return nullptr;
    const int w = image->pixelWidth(), h = image->pixelHeight();
    const std::vector<uint8_t>& from = image->rgba();
    std::vector<uint8_t> to(from.size());
    // Row y of the turned picture is column y of the original read from the bottom up.
    for (int y = 0; y < w; ++y) {
        for (int x = 0; x < h; ++x) {
            // Pixels are four bytes each, rows without padding. For a picture 2 wide and 3 high,
            // the turned pixel at x 0, y 1 comes from row 3 - 1 - 0 = 2, column 1: src is (2 * 2 +
            // 1) * 4 = 20, dst is (1 * 3 + 0) * 4 = 12.
            const size_t src = (static_cast<size_t>(h - 1 - x) * w + y) * 4;
            const size_t dst = (static_cast<size_t>(y) * h + x) * 4;
            for (size_t c = 0; c < 4; ++c) to[dst + c] = from[src + c];
        }
    }
    auto turned = std::make_shared<oskit::Image>(h, w, std::move(to));
    turned->setName(image->name());
    return turned;
}

std::shared_ptr<oskit::Label> label(const oskit::Rect& frame, const char* name, double size, const char* color) {
    auto l = std::make_shared<oskit::Label>(frame);
    l->setAccessibilityIdentifier(name);
    l->setFont({size, false});
    l->setTextColor(UIColorXTExtention::colorWithHexString(color));
    return l;
}

}  // namespace

TCSuSuNameCell::TCSuSuNameCell() : oskit::TableViewCell(kIdentifier) {
    m_pBgView = std::make_shared<oskit::View>(oskit::Rect{15, 5, kWidth - 30, kFoldedHeight - 10});
    m_pBgView->setAccessibilityIdentifier("bgView");
    m_pBgView->setBorderWidth(1);
    m_pBgView->setBorderColor(UIColorXTExtention::colorWithHexString("#6137E7"));
    m_pBgView->setCornerRadius(5);
    // A tap on the box or the titles is the row's.
    m_pBgView->setUserInteractionEnabled(false);
    m_pNameL = label({30, 13, 220, 20}, "nameL", 15, "#333333");
    m_pLastL = label({30, 36, 80, 16}, "lastL", 11, "#6137E7");
    m_pLastL->setText("最近登录");
    // The y of 0 is only a start: setBtnIsShow gives the real one at the end of the constructor.
    m_pBtn = std::make_shared<oskit::Button>(oskit::Rect{kWidth - 30 - 15 - kBtnSize, 0, kBtnSize, kBtnSize});
    m_pBtn->setAccessibilityIdentifier("btn");
    const std::shared_ptr<const oskit::Image> arrow = UIImageTCColor::sdkImageNamed("tc_login_subArrow.png");
    m_pBtn->setImage(arrow, oskit::ControlState::Normal);
    // With a picture for each state, setSelected alone turns the arrow.
    m_pBtn->setImage(turnedRight(arrow), oskit::ControlState::Selected);
    // The cell holds the button, so the button's action never outlives the cell.
    m_pBtn->addTouchUpInsideAction([this](oskit::Button& sender) { doBtnClick(sender); });
    m_pTitlesView = std::make_shared<oskit::View>(oskit::Rect{30, 60, kWidth - 60, 26});
    m_pTitlesView->setAccessibilityIdentifier("titlesView");
    m_pTitlesView->setUserInteractionEnabled(false);
    const double third = (kWidth - 60) / 3;
    m_pRoleL = label({0, 0, third, 26}, "roleL", 12, "#666666");
    m_pLevelL = label({third, 0, third, 26}, "levelL", 12, "#666666");
    m_pServerL = label({2 * third, 0, third, 26}, "serverL", 12, "#666666");
    for (const auto& l : {m_pRoleL, m_pLevelL, m_pServerL}) m_pTitlesView->addSubview(l);
    for (const std::shared_ptr<oskit::View>& v : std::initializer_list<std::shared_ptr<oskit::View>>{
             m_pBgView, m_pNameL, m_pLastL, m_pTitlesView, m_pBtn}) {
        contentView()->addSubview(v);
    }
    setBtnIsShow(false);
}

void TCSuSuNameCell::setModel(std::shared_ptr<TCSuSubNameModel> model) {
    m_pModel = std::move(model);
    if (!m_pModel) return;
    m_pNameL->setText(m_pModel->nickname);
    m_pLastL->setHidden(!m_pModel->isLast());
    m_pRoleL->setText("角色名：" + m_pModel->rolename);
    m_pLevelL->setText("等级：" + m_pModel->rolelevel);
    m_pServerL->setText("区服：" + m_pModel->zonename);
    // A reused cell may still be unfolded from its former row, so the fold state is applied with
    // each model.
    setBtnIsShow(m_pModel->isShow);
}

void TCSuSuNameCell::setBtnIsShow(bool isShow) {
    m_pBtn->setSelected(isShow);
    m_dBtnBottom = isShow ? 40 : 10;
    const double rowHeight = isShow ? kUnfoldedHeight : kFoldedHeight;
    oskit::Rect f = m_pBtn->frame();
    // Folded this is 66 - 10 - 24 = 32 and unfolded 96 - 40 - 24 = 32, so the button stays in
    // place while the row grows below it.
    f.y = rowHeight - m_dBtnBottom - kBtnSize;
    m_pBtn->setFrame(f);
    oskit::Rect box = m_pBgView->frame();
    // The box starts 5 below the row's top, so taking 10 off leaves 5 under it as well.
    box.height = rowHeight - 10;
    m_pBgView->setFrame(box);
    m_pTitlesView->setHidden(!isShow);
}

void TCSuSuNameCell::doBtnClick(oskit::Button& sender) {
    const bool isShow = !sender.isSelected();
    setBtnIsShow(isShow);
    // Must come before the callback: the screen's row height is read from this flag while the row
    // is reloaded.
    if (m_pModel) m_pModel->isShow = isShow;
    // A copy: the refresh hands this cell back to the table's pool.
    if (std::function<void(oskit::IndexPath)> fn = m_fnRefresh) fn(m_kIndexPath);
}

void TCSuSuNameCell::frameChanged() {
    const double width = frame().width;
    // A width of zero would make the box's width negative; the last sizes are kept instead.
    if (width <= 0) return;
    oskit::Rect box = m_pBgView->frame();
    box.width = width - 30;
    m_pBgView->setFrame(box);
    oskit::Rect button = m_pBtn->frame();
    // At a width of 414 the box is 384 wide, the button's x is 345, and each title gets 354 / 3 =
    // 118. The y and the heights stay as setBtnIsShow left them.
    button.x = width - 30 - 15 - kBtnSize;
    m_pBtn->setFrame(button);
    m_pTitlesView->setFrame({30, 60, width - 60, 26});
    const double third = (width - 60) / 3;
    m_pRoleL->setFrame({0, 0, third, 26});
    m_pLevelL->setFrame({third, 0, third, 26});
    m_pServerL->setFrame({2 * third, 0, third, 26});
}
