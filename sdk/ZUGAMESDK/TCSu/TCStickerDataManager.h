#pragma once
// The emoji keyboard's fixed list: 37 face emoji in keyboard order, each as its escaped
// form (dataSource) and as a TCEmoji (allEmojis). One shared instance, made on first use;
// the list never changes. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "sdk/ZUGAMESDK/TCSu/TCEmoji.h"

class TCStickerDataManager {
public:
    static TCStickerDataManager& sharedInstance();

    // The escaped forms, "\uD83D\uDExx", in keyboard order.
    static const std::vector<std::string>& dataSource();
    const std::vector<std::shared_ptr<const TCEmoji>>& allEmojis() const { return m_vAllEmojis; }

private:
    TCStickerDataManager();

    std::vector<std::shared_ptr<const TCEmoji>> m_vAllEmojis;
};
