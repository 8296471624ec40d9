// The headless view tree: parents hold their subviews, and a touch reaches the deepest
// visible, interactive view under it, the top one first.
#include "oskit/View.h"

#include <gtest/gtest.h>

#include <memory>

namespace OMSA_UNITY_ID {

using oskit::Point;
using oskit::Rect;
using oskit::View;

TEST(View, ATouchReachesTheTopmostVisibleInteractiveViewUnderIt) {
    View root(Rect{0, 0, 320, 200});
    auto panel = std::make_shared<View>(Rect{100, 50, 100, 100});
    auto button = std::make_shared<View>(Rect{10, 10, 20, 20});
    auto cover = std::make_shared<View>(Rect{150, 50, 50, 50});
    root.addSubview(panel);
    panel->addSubview(button);
    root.addSubview(cover);

    struct Case {
        Point at;
        View* want;
    };
    const Case cases[] = {
        {{5, 5}, &root},               // nothing else there
        {{115, 65}, button.get()},     // inside the panel's button, in the panel's coordinates
        {{105, 55}, panel.get()},
        {{160, 60}, cover.get()},      // the later subview is on top
        {{400, 10}, nullptr},          // outside the root
    };
    for (const Case& c : cases) EXPECT_EQ(root.hitTest(c.at), c.want) << c.at.x << "," << c.at.y;
    EXPECT_EQ(button->convertToRoot({1, 2}), (Point{111, 62}));
    EXPECT_EQ(button->convertFromRoot({111, 62}), (Point{1, 2}));

    // Hidden, switched off or transparent views take no touches, and neither do their
    // subviews.
    cover->setHidden(true);
    EXPECT_EQ(root.hitTest({160, 60}), panel.get());
    panel->setUserInteractionEnabled(false);
    EXPECT_EQ(root.hitTest({115, 65}), &root);
    panel->setUserInteractionEnabled(true);
    panel->setAlpha(0.0);
    EXPECT_EQ(root.hitTest({115, 65}), &root);
}

TEST(View, MovingAViewBetweenParentsKeepsOneParentAndCyclesAreRefused) {
    View root(Rect{0, 0, 100, 100});
    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    root.addSubview(a);
    root.addSubview(b);
    b->addSubview(a);
    EXPECT_EQ(root.subviews().size(), 1u);
    EXPECT_EQ(a->superview(), b.get());
    a->addSubview(b);  // b holds a: refused
    EXPECT_EQ(b->superview(), &root);
    EXPECT_TRUE(a->subviews().empty());

    // A subview removed while only its parent held it ends there; one held elsewhere
    // forgets its parent when the parent goes.
    std::weak_ptr<View> watch = a;
    a.reset();
    b->subviews().front()->removeFromSuperview();
    EXPECT_TRUE(watch.expired());
    auto kept = std::make_shared<View>();
    {
        View parent;
        parent.addSubview(kept);
    }
    EXPECT_EQ(kept->superview(), nullptr);

    View centred(Rect{0, 0, 40, 20});
    centred.setCenter({100, 100});
    EXPECT_EQ(centred.frame(), (Rect{80, 90, 40, 20}));
}

}  // namespace OMSA_UNITY_ID
