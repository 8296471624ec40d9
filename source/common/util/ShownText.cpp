// The bound of the text the main thread lays out; see ShownText.h.
#include "common/util/ShownText.h"

#include "common/util/JCCommonMethod.h"
#include "common/util/Log.h"

namespace omsa {

std::string shownText(std::string text, size_t max, const char* who) {
    const size_t given = text.size();
    if (cutUTF8InPlace(text, max)) LOGW("%s: a text of %zu bytes is cut to its first %zu", who, given, text.size());
    return text;
}

}  // namespace omsa
