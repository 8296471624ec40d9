#pragma once
// The SDK's view helpers: frame accessors (origin, size, centre, right and bottom
// edges), the layer's border and rounded corners, the cards' grey shadow and a mask that
// rounds some corners only. The right and bottom setters move the view and keep its
// size. Main thread.
#include "oskit/Color.h"
#include "oskit/Image.h"
#include "oskit/View.h"

class UIViewExtension {
public:
    static double x(const oskit::View& v) { return v.frame().x; }
    static void setX(oskit::View& v, double x) { v.setFrame(with(v, [x](oskit::Rect& f) { f.x = x; })); }
    static double y(const oskit::View& v) { return v.frame().y; }
    static void setY(oskit::View& v, double y) { v.setFrame(with(v, [y](oskit::Rect& f) { f.y = y; })); }
    static double left(const oskit::View& v) { return x(v); }
    static void setLeft(oskit::View& v, double left) { setX(v, left); }
    static double top(const oskit::View& v) { return y(v); }
    static void setTop(oskit::View& v, double top) { setY(v, top); }
    static oskit::Point origin(const oskit::View& v) { return {v.frame().x, v.frame().y}; }
    static void setOrigin(oskit::View& v, oskit::Point p) {
        v.setFrame(with(v, [p](oskit::Rect& f) { f.x = p.x, f.y = p.y; }));
    }

    static double width(const oskit::View& v) { return v.frame().width; }
    static void setWidth(oskit::View& v, double w) { v.setFrame(with(v, [w](oskit::Rect& f) { f.width = w; })); }
    static double height(const oskit::View& v) { return v.frame().height; }
    static void setHeight(oskit::View& v, double h) { v.setFrame(with(v, [h](oskit::Rect& f) { f.height = h; })); }
    static oskit::Size size(const oskit::View& v) { return {v.frame().width, v.frame().height}; }
    static void setSize(oskit::View& v, oskit::Size s) {
        v.setFrame(with(v, [s](oskit::Rect& f) { f.width = s.width, f.height = s.height; }));
    }

    static double centerX(const oskit::View& v) { return v.center().x; }
    static void setCenterX(oskit::View& v, double cx) { v.setCenter({cx, v.center().y}); }
    static double centerY(const oskit::View& v) { return v.center().y; }
    static void setCenterY(oskit::View& v, double cy) { v.setCenter({v.center().x, cy}); }

    static double right(const oskit::View& v) { return v.frame().x + v.frame().width; }
    static void setRight(oskit::View& v, double r) { setX(v, r - v.frame().width); }
    static double bottom(const oskit::View& v) { return v.frame().y + v.frame().height; }
    static void setBottom(oskit::View& v, double b) { setY(v, b - v.frame().height); }

    static void setLayerBorderWidth(oskit::View& v, double width, const oskit::Color& color) {
        v.setBorderWidth(width);
        v.setBorderColor(color);
    }
    // The corners rounded, and the subviews cut to them.
    static void setLayerCornerRadius(oskit::View& v, double radius) {
        v.setCornerRadius(radius);
        v.setClipsToBounds(true);
    }

    // The cards' shadow: grey (230/255, opaque) at opacity 0.9, the corners rounded by
    // cornerRadius, blurred by shadowRadius and moved by the offset; the subviews are not
    // cut to the bounds.
    static void setShadowWithCornerRadius(oskit::View& v, double cornerRadius, double shadowRadius, oskit::Point offset) {
        v.setClipsToBounds(false);
        v.setCornerRadius(cornerRadius);
        v.setShadow({kShadowGrey, 0.9, shadowRadius, offset});
    }
    static void setShadowWithRadius(oskit::View& v, double radius) { setShadowWithCornerRadius(v, radius, 3, {0, 0}); }
    static void setShadow(oskit::View& v) { setShadowWithCornerRadius(v, 5, 3, {0, 0}); }
    // The view masked by its bounds with only the corners named (oskit::Corner) rounded
    // to the radius: its content and subviews are cut to that shape.
    static void setCornerRadius(oskit::View& v, double radius, unsigned corners) {
        v.setCornerRadius(radius);
        v.setRoundedCorners(corners);
        v.setClipsToBounds(true);
    }

private:
    static constexpr oskit::Color kShadowGrey{230 / 255.0, 230 / 255.0, 230 / 255.0, 1};

    template <class Change>
    static oskit::Rect with(const oskit::View& v, Change change) {
        oskit::Rect f = v.frame();
        change(f);
        return f;
    }
};
