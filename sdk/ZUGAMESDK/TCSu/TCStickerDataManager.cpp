// The emoji list; see TCStickerDataManager.h.
#include "sdk/ZUGAMESDK/TCSu/TCStickerDataManager.h"

#include "sdk/ZUGAMESDK/TCSu/NSStringEmoji.h"

// Builds the emoji objects once from a fixed list of escaped texts and shares them through a
// single instance.
TCStickerDataManager& TCStickerDataManager::sharedInstance() {
    static TCStickerDataManager manager;
    return manager;
}

// The doubled backslashes keep each entry as plain text of 12 characters, a surrogate pair still
// to be decoded: D83D and DE20 stand for U+1F620.
const std::vector<std::string>& TCStickerDataManager::dataSource() {
    // U+1F620 ANGRY FACE first, U+1F609 WINKING FACE last.
    static const std::vector<std::string> list = {
        "\\uD83D\\uDE20", "\\uD83D\\uDE29", "\\uD83D\\uDE32", "\\uD83D\\uDE1E", "\\uD83D\\uDE35",
        "\\uD83D\\uDE30", "\\uD83D\\uDE0B", "\\uD83D\\uDE1D", "\\uD83D\\uDE1C", "\\uD83D\\uDE24",
        "\\uD83D\\uDE0D", "\\uD83D\\uDE12", "\\uD83D\\uDE18", "\\uD83D\\uDE1A", "\\uD83D\\uDE37",
        "\\uD83D\\uDE33", "\\uD83D\\uDE03", "\\uD83D\\uDE05", "\\uD83D\\uDE22", "\\uD83D\\uDE04",
        "\\uD83D\\uDE0A", "\\uD83D\\uDE01", "\\uD83D\\uDE06", "\\uD83D\\uDE2D", "\\uD83D\\uDE28",
        "\\uD83D\\uDE23", "\\uD83D\\uDE21", "\\uD83D\\uDE0C", "\\uD83D\\uDE16", "\\uD83D\\uDE25",
        "\\uD83D\\uDE13", "\\uD83D\\uDE0F", "\\uD83D\\uDE2A", "\\uD83D\\uDE31", "\\uD83D\\uDE14",
        "\\uD83D\\uDE2B", "\\uD83D\\uDE09",
    };
    return list;
}

TCStickerDataManager::TCStickerDataManager() {
    for (const std::string& escaped : dataSource()) {
        // An escape that yields no image text still gets an entry, so allEmojis and dataSource
        // keep the same length and the same index for each emoji.
        m_vAllEmojis.push_back(std::make_shared<const TCEmoji>(escaped, NSStringEmoji::emojiImage(escaped).value_or("")));
    }
}
