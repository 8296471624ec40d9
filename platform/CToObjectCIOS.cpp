/*
 * Carries out, on the main thread, the requests that arrive as parameter objects, and rebuilds a
 * system font as a font file. Most of the work is routing: a function looks up the host through
 * brennRuntime, checks that the part it needs exists, and drops the request when it does not. The
 * platform channel and the edit box turn a numeric operation code into a method call through a
 * switch. Sensor, notification and wake-lock requests go to shared objects instead of the host.
 * The font code uses no host and works only on the font it is given.
 */
#include "platform/CToObjectCIOS.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "brenn/JCBrenn.h"
#include "brenn/JSWrapper/OmsaWrap/JSInput.h"
#include "common/downloadMgr/Curl.h"
#include "common/util/JCScriptLiteral.h"
#include "common/util/Log.h"
#include "oskit/Application.h"
#include "oskit/EventLog.h"
#include "oskit/Font.h"
#include "oskit/GlView.h"
#include "oskit/NotificationCenter.h"
#include "platform/OmsaDeviceSensor.h"
#include "platform/OmsaEditBox.h"
#include "platform/OmsaNotifyManager.h"
#include "platform/OmsaPlatformInterface.h"
#include "platform/OmsaScreenShotter.h"
#include "platform/brennConfig.h"
#include "platform/brennRuntime.h"
#include "render/geometry/JCColor.h"
#include "render/geometry/JCColorFloat.h"

// The engine is looked up when the command arrives, not when it was created, so a command that
// finds no engine is dropped.
void CToObjectCIOS::postCmdToMainThread(const postCmdToMainThreadParam& param) {
    if (omsa::JCBrenn* engine = omsa::JCBrenn::s_pBrenn) engine->onRunCmdInMainThread(param.cmd, param.nParam1, param.nParam2);
}

void CToObjectCIOS::postCmdToSetScreenOrientation(const postCmdParam& param) {
    if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) host->setScreenOrientation(param.iParam);
}

void CToObjectCIOS::postCmdToAlert(const postCmdStringParam& param) {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host != nullptr) host->showAlert(param.sParam);
}

// Only the object id and the three texts go on; bSync is not passed to the host.
void CToObjectCIOS::callMethod(const postCmdToReflectionParam& param) {
    if (brennRuntime* host = brennRuntime::GetIOSBrennRuntime()) {
        host->callMethod(param.iObjID, param.sClsName, param.sMethodName, param.sParamStr);
    }
}

void CToObjectCIOS::captureScreen() {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    // Both the host and its GL view are needed; without either, the script input is not called.
    if (host == nullptr || host->m_pGLKView == nullptr) return;
    oskit::GlView& view = *host->m_pGLKView;
    const oskit::Image snapshot(view.drawableWidth(), view.drawableHeight(), view.snapshotRGBA());
    // A failed read still answers the script: no block, length 0.
    int length = 0;
    std::unique_ptr<char[]> bytes = OmsaScreenShotter::convertUIImageToBitmapRGBA8(snapshot, length);
    // release() gives up ownership, so the receiver of the raw pointer has to free the block. The
    // size passed is the view's drawable size, the same one the snapshot was made with.
    omsa::JSInput::getInstance()->captureScreenCallBack(bytes.release(), length, view.drawableWidth(),
                                                        view.drawableHeight());
}

// ---- The platform channel ----

void CToObjectCIOS::postCmdToMarket(const postCmdToMarketParam& param) { ObjectCOperateMarket(param.cmd, param.sParam); }

void ObjectCOperateMarket(int code, const std::string& text) {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host == nullptr || !host->m_pMarket) return;
    OmsaPlatformInterface& market = *host->m_pMarket;
    // The numbers are a contract with the callers: code 2 with a text ends in OP_Login(text). The
    // text is handed on unparsed, so its format is a matter between the caller and the platform
    // object.
    switch (code) {
        case 1: market.OP_Init(text); break;
        case 2: market.OP_Login(text); break;
        case 3: market.OP_SwitchUser(text); break;
        case 4: market.OP_Logout(text); break;
        case 5: market.OP_CZ(text); break;
        case 6: market.OP_EnterPlatform(text); break;
        case 7: market.OP_LeavePlatform(text); break;
        case 8: market.OP_onGameEvent(text); break;
        case 9: market.OP_enterBBS(text); break;
        case 10: market.OP_enterFeedback(text); break;
        case 11: market.OP_onPause(text); break;
        case 12: market.OP_onExit(text); break;
        case 13: market.OP_setCZInfo(text); break;
        case 14: market.OP_enterAccountMgr(text); break;
        case 15: market.OP_gmProps(text); break;
        case 16: market.OP_enterShareAndFeed(text); break;
        case 17: market.OP_enterInvite(text); break;
        case 18: market.OP_authorize(text); break;
        case 19: market.OP_RefreshToken(text); break;
        case 20: market.OP_getGameFriends(text); break;
        case 21: market.OP_sendToDesktop(text); break;
        case 22: market.OP_sendMessageToPlatform(text); break;
        case 23: market.OP_openTopicCircle(text); break;
        default: break;
    }
}

// ---- System font ----

namespace {

// The four characters packed with the first in the high byte: 'C' is 0x43, 'F' is 0x46 and the
// space is 0x20.
constexpr uint32_t kCffTag = 0x43464620u;  // "CFF "

// Stores the low 16 bits with the high byte first, so 0x0102 becomes the bytes 01 02; higher bits
// are dropped.
void putU16(char* at, uint32_t v) {
    at[0] = static_cast<char>(v >> 8);
    at[1] = static_cast<char>(v);
}

// Writing byte by byte makes the result independent of the machine's byte order and lets the
// target sit at an unaligned address.
void putU32(char* at, uint32_t v) {
    at[0] = static_cast<char>(v >> 24);
    at[1] = static_cast<char>(v >> 16);
    at[2] = static_cast<char>(v >> 8);
    at[3] = static_cast<char>(v);
}

// Adding 3 and clearing the two low bits rounds up to a multiple of 4: 5 gives 8, while 8 and 0
// stay as they are.
uint64_t padTo4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

// The wrap-around sum of big-endian words over a table whose padding bytes are zero.
uint32_t tableChecksum(const char* data, uint64_t paddedLength) {
    uint32_t sum = 0;
    // Four bytes are read per step, so paddedLength must be a multiple of 4 and the buffer must
    // hold the padding too.
    for (uint64_t i = 0; i < paddedLength; i += 4) {
        // The bytes are read as unsigned: a signed char of 0x80 or more would be sign-extended and
        // spoil the sum.
        const auto* p = reinterpret_cast<const unsigned char*>(data + i);
        sum += static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
    }
    return sum;
}

}  // namespace

// The directory stands ahead of the data and holds offsets and lengths, so the tables are copied
// twice: once to size the block and once to fill it. The font must stay alive throughout, and size
// must point to a valid variable whenever font is not null.
std::unique_ptr<char[]> CToObjectCIOS::fontDataForCGFont(const oskit::Font* font, int64_t* size) {
    if (font == nullptr) return nullptr;
    const std::vector<uint32_t>& tags = font->tableTags();
    const uint32_t n = static_cast<uint32_t>(tags.size());

    // First pass: the lengths, and whether the outlines are CFF.
    std::vector<uint64_t> lengths;
    bool cff = false;
    // The header takes 12 bytes and each directory record 16, so ten tables start with 12 + 160 =
    // 172 bytes.
    uint64_t total = 12 + 16 * uint64_t{n};
    std::string table;
    for (uint32_t tag : tags) {
        table.clear();
        // A table that cannot be copied keeps its place with length 0, so lengths and tags stay in
        // step by index.
        const uint64_t length = font->copyTable(tag, table) ? table.size() : 0;
        lengths.push_back(length);
        if (tag == kCffTag) cff = true;
        // The padded length is counted, because the next table has to start at a multiple of 4: a
        // table of 5 bytes takes 8.
        total += padTo4(length);
    }

    auto block = std::make_unique<char[]>(static_cast<size_t>(total));
    // The gaps after the tables have to read as zero, since tableChecksum adds them in.
    std::memset(block.get(), 0, static_cast<size_t>(total));
    char* out = block.get();
    uint32_t power = 0, log2 = 0;
    if (n > 0) {
        power = 1;
        // Finds the largest power of two not above n, and its exponent: for ten tables power ends
        // at 8 and log2 at 3. With no tables both stay 0.
        while (power * 2 <= n) {
            power *= 2;
            ++log2;
        }
    }
    // The first word tells a reader which outlines to expect: OTTO for CFF, 0x00010000 for
    // TrueType.
    putU32(out, cff ? 0x4F54544Fu /* OTTO */ : 0x00010000u);
    putU16(out + 4, n);
    // These three header fields support a binary search over the 16-byte records. Ten tables give
    // 8 * 16 = 128, the exponent 3, and 160 - 128 = 32 for the records beyond the power of two.
    putU16(out + 6, power * 16);
    putU16(out + 8, log2);
    putU16(out + 10, n * 16 - power * 16);

    // Second pass: the data, each table at a multiple of 4, and its record.
    uint64_t position = 12 + 16 * uint64_t{n};
    for (uint32_t i = 0; i < n; ++i) {
        table.clear();
        // The reserved room is the first pass's; a table cannot grow past it.
        const uint64_t length = font->copyTable(tags[i], table) ? std::min<uint64_t>(table.size(), lengths[i]) : 0;
        // If the second copy is shorter than the first, the rest of the reserved room stays zero.
        std::memcpy(out + position, table.data(), static_cast<size_t>(length));
        char* record = out + 12 + 16 * uint64_t{i};
        putU32(record, tags[i]);
        // The checksum is taken from the output block, so the data must already be copied there.
        // It covers the padding, while the length stored below does not.
        putU32(record + 4, tableChecksum(out + position, padTo4(length)));
        putU32(record + 8, static_cast<uint32_t>(position));
        putU32(record + 12, static_cast<uint32_t>(length));
        // The step uses the first pass's length, as total did, so offsets stay inside the block
        // even if the second copy came out shorter. With ten tables, a first table of 5 bytes at
        // 172 puts the next at 180.
        position += padTo4(lengths[i]);
    }
    *size = static_cast<int64_t>(total);
    return block;
}

// --- Web page overlay -------------------------------------------------------------

void CToObjectCIOS::showWebview(const postCmdParam& param) {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host == nullptr || !host->m_pWebView) return;
    // The flag means shown while the view's property means hidden, hence the negation.
    host->m_pWebView->m_pWebView->setHidden(!param.bParam);
    oskit::EventLog::shared().record("webview", {{"action", param.bParam ? "show" : "hide"}});
}

void CToObjectCIOS::showExternalWebview(const postCmdString4IntParam& param) {
    // The query of a page's URL may carry tokens: it is left out of the log line.
    LOGI(">>>>showExternalWebview url=%s", omsa::urlForLog(param.sBuffer.c_str()).c_str());
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host == nullptr || !host->m_pWebView) return;
    host->m_pWebView->showWebView(param.sBuffer, param.iParam0, param.iParam1, param.iParam2, param.iParam3,
                                  param.bParam4);
}

void CToObjectCIOS::closeWebview() {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host != nullptr && host->m_pWebView) host->m_pWebView->closeWebView();
}

void CToObjectCIOS::runtimeJSCallWebviewJS(const postCmd3StringParam& param) {
    // The JSON text may carry login or payment data: the log line gives its length.
    LOGE("****runtimeJSCallWebviewJS [%s] [%zu bytes] [%s]", param.sParam0.c_str(), param.sParam1.size(),
         param.sParam2.c_str());
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    // A hidden web view counts as no receiver here, so the call then goes out as a notification.
    if (host != nullptr && host->m_pWebView && !host->m_pWebView->m_pWebView->isHidden()) {
        host->m_pWebView->callWebviewJS(param.sParam0, param.sParam1, param.sParam2);
        return;
    }
    // The callback name is not part of this text; only the direct call above receives it.
    const std::string text = param.sParam0 + "(" + omsa::toScriptStringLiteral(param.sParam1) + ");";
    oskit::NotificationCenter::defaultCenter().postNotification("brennCallOmsaBroswerJS", text);
}

// --- The native edit box -------------------------------------------------------------

namespace {

// Splits at sep: the first piece always counts, a later one only when it is not empty.
std::vector<std::string> splitStyle(const std::string& text, char sep) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        // After a trailing separator start equals the text's length; find then reports no match
        // and substr gives an empty piece, which ends the loop.
        const size_t end = text.find(sep, start);
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // start is 0 only for the first piece. So "left:1;" gives one piece, ";left:1" gives an
        // empty one and "left:1", and an empty text gives a single empty piece.
        if (start == 0 || !piece.empty()) pieces.push_back(std::move(piece));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return pieces;
}

// Plain ranges keep the test independent of the locale and well defined for negative char values.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A style value: a whole number followed by an optional unit of letters ("10px",
// "100", "16.5pt" reads 16). False when no number is there.
bool styleNumber(std::string value, int& out) {
    while (!value.empty() && isAsciiLetter(value.back())) value.pop_back();
    const char* begin = value.c_str();
    char* end = nullptr;
    // strtol accepts leading white space and a sign and stops at the first character that does not
    // fit: "16.5pt" has become "16.5" by now and reads as 16.
    const long n = std::strtol(begin, &end, 10);
    // No digits were consumed: "auto", for example, is emptied by the loop above and ends here.
    if (end == begin) return false;
    // long can be wider than int, so a huge value is held at the limits of int instead of being
    // cut to its low bits.
    out = static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
    return true;
}

}  // namespace

void applyEditBoxStyle(OmsaEditBox& box, const char* style) {
    if (style == nullptr) return;
    for (const std::string& piece : splitStyle(style, ';')) {
        const std::vector<std::string> pair = splitStyle(piece, ':');
        // "left:" yields only one piece, because the empty value is skipped, and stops the walk.
        // ":10px" yields an empty name and a value, so it passes here and ends as an unknown name.
        // Pieces after the second are ignored.
        if (pair.size() < 2) {
            LOGE("objectC setEditBoxStyle error1");
            return;
        }
        const std::string& name = pair[0];
        int value = 0;
        // The value is checked before the name, so a piece that is wrong in both logs one error,
        // not two.
        if (!styleNumber(pair[1], value)) {
            LOGE("editBox paserStyle error");
            continue;
        }
        // Names are compared exactly, with spaces and case counting: in "left:1; top:2" the second
        // name is " top" and is reported as unknown.
        if (name == "left") {
            box.setPosX(value);
        } else if (name == "top") {
            box.setPosY(value);
        } else if (name == "width") {
            box.setWidth(value);
        } else if (name == "height") {
            box.setHeight(value);
        } else if (name == "font-size") {
            box.setTextSize(value);
        } else {
            LOGE("editBox paserStyle error");
        }
    }
}

void IOS_SetEditBoxStyle(const char* style) {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host != nullptr && host->m_pEditBox) applyEditBoxStyle(*host->m_pEditBox, style);
}

void ObjectCOperateEditBox(int cmd, int param1, int param2, bool flag, const char* text) {
    brennRuntime* host = brennRuntime::GetIOSBrennRuntime();
    if (host == nullptr || !host->m_pEditBox) return;
    OmsaEditBox& box = *host->m_pEditBox;
    // The text setters get an empty string in place of null.
    const char* s = text != nullptr ? text : "";
    switch (cmd) {
        case 1: box.setPosX(param1); break;
        case 2: box.setPosY(param1); break;
        case 3: box.setWidth(param1); break;
        case 4: box.setHeight(param1); break;
        case 5: box.setValue(s); break;
        // The raw pointer is passed, not s: a null style does nothing, whereas an empty one would
        // be logged as an error.
        case 6: IOS_SetEditBoxStyle(text); break;
        case 7: box.setVisible(flag); break;
        case 8: box.setFocus(true); break;
        case 9: box.setFocus(false); break;
        // The braces limit the scope of color; without them the later case labels would jump past
        // its initialisation, which C++ forbids.
        case 10: {
            omsa::JCColorFloat color;
            omsa::JCColor::getColorRGBFloatFromInt(param1, color);
            // Only the three colour parts come from param1; the text is made fully opaque.
            box.setTextColor(color.r, color.g, color.b, 1.0f);
            break;
        }
        case 11: box.setTextSize(param1); break;
        case 12:
            box.setPosX(param1);
            box.setPosY(param2);
            break;
        case 13:
            box.setWidth(param1);
            box.setHeight(param2);
            break;
        case 14:
            // The caret is not placed: the box is focused and shown.
            box.setFocus(true);
            box.setVisible(true);
            break;
        case 15: box.setMaxLength(param1); break;
        case 16: box.setPasswordType(flag); break;
        case 17: box.setRegular(s); break;
        case 18: box.setNumberOnly(flag); break;
        case 19: box.setMultiAble(flag); break;
        case 20: box.setForbidEdit(flag); break;
        // Returning here skips recordState, so an unknown operation leaves no entry.
        default: return;
    }
    // Runs after the operation, so the entry shows the box as the change left it.
    box.recordState();
}

void CToObjectCIOS::postCmdToEditBox(const postCmdToEditBoxParam& param) {
    // sParam3 is a string, so a request created with a null text arrives here as an empty one.
    ObjectCOperateEditBox(param.cmd, param.nParam1, param.nParam2, param.bParam2, param.sParam3.c_str());
}

// --- Screen wake lock and device sensors --------------------------------------------

void CToObjectCIOS::setScreenWakeLock(const postCmdParam& param) {
    // The flag is passed straight through with no count of requests, so the last call decides.
    oskit::Application::shared().setIdleTimerDisabled(param.bParam);
    oskit::EventLog::shared().record("idle-timer", {{"disabled", param.bParam}});
}

void CToObjectCIOS::setSensorAble(const postCmdParam& param) {
    OmsaDeviceSensor* sensor = OmsaDeviceSensor::GetInstance();
    if (param.bParam) {
        sensor->active(true);
        sensor->start();
    } else {
        // Undoes the two steps above in reverse, so the started span lies inside the active one.
        sensor->stop();
        sensor->active(false);
    }
}

// --- Local notifications ------------------------------------------------------------

namespace {
// The setting is read at each call, so a change takes effect from the next request.
bool notificationsEnabled() { return brennConfig::GetInstance()->m_bNotification; }
}  // namespace

void CToObjectCIOS::setNotify(const postCmdToNotifyParam& param) {
    if (!notificationsEnabled()) return;
    OmsaNotifyManager* manager = OmsaNotifyManager::GetInstance();
    // The presence of a value decides, not the value: repeat type 0 is still a repeating
    // notification, and only nullopt schedules a single one.
    if (param.repeatType) {
        manager->setRepeatNotify(param.id, param.startTime, *param.repeatType, param.tickerText, param.titleText,
                                 param.descText);
    } else {
        manager->setOnceNotify(param.id, param.startTime, param.tickerText, param.titleText, param.descText);
    }
}

void CToObjectCIOS::deleteOnceNotify(int id) {
    if (notificationsEnabled()) OmsaNotifyManager::GetInstance()->deleteOnceNotify(id);
}

void CToObjectCIOS::deleteAllNotify() {
    if (notificationsEnabled()) OmsaNotifyManager::GetInstance()->deleteAllNotify();
}
