#pragma once
// The way screens that close bring the floating helper button back: the button
// registers how it shows itself, and screens call show(). Nothing happens while none is
// registered. Main thread.
#include <functional>

class QDLHelperBtnShow {
public:
    // The function that shows the helper button (an empty one unregisters it).
    static void setHandler(std::function<void()> handler);
    static void show();
};
