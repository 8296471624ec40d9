#pragma once
// The alert that asks for a sub-account's name, shared by the login's sub-account chooser
// and the user centre's sub-account screen: a title, no message, one field with the
// placeholder "名称不能超过8个字符", "取消" (destructive, does nothing) and "确认". On
// "确认" the editing inside the owner view ends; a name of 1 to 8 UTF-16 units goes to
// accepted, any other shows the toast "请输入有效字符" on the owner view and nothing
// else happens. Nothing happens when the owner view has gone by then. Main thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "oskit/View.h"
#include "oskit/ViewController.h"

class TCSubNameAlert {
public:
    // The longest name, in UTF-16 units.
    static constexpr size_t kMaxName = 8;

    // Presents the alert, animated, from presenter.
    static void present(oskit::ViewController& presenter, const std::string& title, std::weak_ptr<oskit::View> owner,
                        std::function<void(const std::string& name)> accepted);
    // Whether a name of that many UTF-16 units may be sent.
    static bool isValidLength(size_t units) { return units >= 1 && units <= kMaxName; }
};
