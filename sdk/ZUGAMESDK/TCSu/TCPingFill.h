#pragma once
// What a comment row, a reply row and a thread's head share: filling their views from a
// comment (the author's picture, name and time, the text, the like counter, the gold
// reward, the VIP and paid-title badges), the paid-title badge's tap that opens the page
// on user titles, and the like request. Each view hands over the outlets it has; the
// ones it lacks stay null and are skipped. Main thread.
#include <functional>
#include <memory>
#include <string>

#include "oskit/Button.h"
#include "oskit/ImageView.h"
#include "oskit/Label.h"
#include "oskit/ViewController.h"
#include "sdk/ZUGAMESDK/TCSu/TCPingModel.h"

class TCPingFill {
public:
    // Where the paid-title badge starts after the VIP badge's place: right there when the
    // VIP badge is hidden, past it when it shows.
    static constexpr double kPayPicLeftAlone = 5;
    static constexpr double kPayPicLeftAfterVip = 60;
    static constexpr const char* kLevelOneColor = "#6137E7";
    static constexpr const char* kLevelOtherColor = "#e6a04d";
    static constexpr const char* kTitlesPageName = "用户头衔等级说明";

    struct Outlets {
        std::shared_ptr<oskit::ImageView> iconView;
        std::shared_ptr<oskit::Label> nameL;
        std::shared_ptr<oskit::Label> timeL;
        std::shared_ptr<oskit::Label> showL;
        // The like: counter, icon and button.
        std::shared_ptr<oskit::Label> goodL;
        std::shared_ptr<oskit::ImageView> goodPic;
        std::shared_ptr<oskit::Button> goodBtn;
        // The reward.
        std::shared_ptr<oskit::View> goldView;
        std::shared_ptr<oskit::Label> goldL;
        std::shared_ptr<oskit::ImageView> goldPic;
        // The badges; payPicLeft is the paid-title badge's leading constant.
        std::shared_ptr<oskit::ImageView> vipPic;
        std::shared_ptr<oskit::ImageView> payPic;
        double* payPicLeft = nullptr;
    };

    // What a tap on one of the views does, given the view tapped; the views' owners find
    // themselves from it (enclosing()), so the views never point at them.
    using Tap = std::function<void(oskit::View& sender)>;
    // The nearest view of the class among the view and its ancestors, or null.
    template <class T>
    static T* enclosing(oskit::View* v) {
        for (; v != nullptr; v = v->superview()) {
            if (auto* found = dynamic_cast<T*>(v)) return found;
        }
        return nullptr;
    }

    // The author's views (picture, name, time, the two badges) on parent: the picture of
    // the size at (x, y), the texts and badges to its right; a tap on the paid-title
    // badge runs onPayPic.
    static void addAuthorViews(Outlets& o, oskit::View& parent, double x, double y, double iconSize, Tap onPayPic);
    // The text, wrapping, at (x, y), width wide.
    static void addTextView(Outlets& o, oskit::View& parent, double x, double y, double width);
    // The like counter, icon and button at (x, y) (80 by 30); the button runs onLike.
    static void addLikeViews(Outlets& o, oskit::View& parent, double x, double y, Tap onLike);
    // The reward ribbon on parent, its top right corner at (right, top).
    static void addGoldViews(Outlets& o, oskit::View& parent, double right, double top);
    // The text's height in the text view's font, wrapped at width.
    static double textHeight(const std::string& text, double width);

    // Fills what the outlets have from the model.
    static void fill(const Outlets& o, const TCPingModel& model);
    // The like counter, icon and button as the model has them.
    static void fillLike(const Outlets& o, const TCPingModel& model);
    // Makes the picture take taps, each running onTap with it.
    static void makeTappable(const std::shared_ptr<oskit::ImageView>& picture, Tap onTap);
    // Pushes the page on user titles on the navigation of the controller, if it has one.
    static void openTitlesPage(oskit::ViewController* controller);
    // Puts the like counter, icon and button on the line at y.
    static void placeLikeBar(const Outlets& o, double y);
    // Asks the server to like the comment. Once it agrees, and while the owner (the view
    // that holds the outlets, held weakly) is still there, the model counts the like and
    // the outlets show it. Other replies and failures do nothing.
    static void like(const std::shared_ptr<TCPingModel>& model, const std::shared_ptr<oskit::View>& owner,
                     const Outlets* outlets);
};
