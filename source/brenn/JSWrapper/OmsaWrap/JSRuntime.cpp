/*
 * Gives the script its global "brenn" object, a thin front that turns script calls into work for
 * other parts of the engine. Callback functions and render bytes go to the script runtime, device
 * and web overlay calls to the platform bridge, and pictures and fonts to the codecs and the font
 * renderer. Where the script passes pixels or a byte range, the claimed size is checked against
 * the real buffer before any byte is read. Failures reach the script as null, false, an empty text
 * or nothing. The runtime pointer is used unchecked, so the runtime must outlive the last call.
 */
#include "brenn/JSWrapper/OmsaWrap/JSRuntime.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "brenn/JCBrenn.h"
#include "brenn/JCPlatformBridge.h"
#include "brenn/JCProcessPaths.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JCStorageQuota.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCConvert.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsStrBuff.h"
#include "common/JCSystemConfig.h"
#include "common/downloadMgr/JCDownloadMgr.h"
#include "common/fileSystem/JCFileSource.h"
#include "common/util/JCEncrypt.h"
#include "common/util/JCLogRateLimit.h"
#include "common/util/JCMaskCredentials.h"
#include "common/util/Log.h"
#include "render/JCBrennRender.h"
#include "render/codecs/ImageFormat.h"
#include "render/codecs/JpegCodec.h"
#include "render/codecs/PngCodec.h"
#include "render/images/JCImageManager.h"
#include "render/text/JCFreeTypeFontRender.h"

namespace omsa {

const JSClassInfo JSRuntime::JSCLSINFO = makeJSClassInfo("JSRuntime");

namespace {

// Needs a current script context on the calling thread, since the null value is made in it.
JSValueRef jsNull() { return JSValueMakeNull(__TlsData::GetCurContext()); }

// A file of the bundle that readFileFromAsset did not find, said in a line with the path
// looked for: each name once a script run (script thread only), and past
// kSaidMissingAssets names, those not said before a line a second at most.
constexpr size_t kSaidMissingAssets = 1024;

void sayMissingAsset(JCFileSource& assets, const char* name) {
    thread_local std::unordered_set<std::string> t_kSaid;
    // One limiter for the whole process, whereas the set of names above belongs to the thread.
    static JCLogRateLimit s_kPastTheNames;
    if (t_kSaid.count(name) != 0) return;
    // Decided before the insert. With 1023 names held, the next new one is stored and logged
    // plainly; with 1024 held, a new name is no longer stored and takes the limited log line,
    // which also caps the set's memory.
    const bool once = t_kSaid.size() < kSaidMissingAssets;
    if (once) t_kSaid.insert(name);
    const std::string path = assets.pathOf(name);
    std::string line = std::string("readFileFromAsset: ") + name;
    // The refused name is tested first, because without a path there is no file whose existence
    // could be asked about.
    if (path.empty()) {
        line += " is refused: a name of the bundle's files is relative and has no \"..\" part";
    } else if (!assets.isFileExist(name)) {
        line += " is not in the bundle: there is no file " + path;
    } else {
        line += " cannot be read from the bundle: " + path;
    }
    if (once) {
        LOGW("%s", line.c_str());
    } else {
        LOGW_LIMITED(s_kPastTheNames, "%s", line.c_str());
    }
}

// The engine's local-storage directory, empty while there is no engine object.
std::string localStoragePath() { return JCBrenn::s_pBrenn ? JCBrenn::s_pBrenn->m_sLocalStoragePath : std::string(); }

// The cookie file of a page host: its first ':' (unless it leads) becomes '.', so that
// "host:8080" keeps its cookies in "host.8080_curlcookie.txt".
std::string cookieFileFor(std::string host) {
    // Only the first colon is replaced, and a leading one is kept: ":8080" stays as it is.
    const size_t colon = host.find(':');
    if (colon != std::string::npos && colon != 0) host[colon] = '.';
    // Nothing is put between directory and host, so the local-storage path has to bring its own
    // trailing separator.
    return localStoragePath() + host + "_curlcookie.txt";
}

// The bytes of a buffer value that holds width x height RGBA pixels; null, with data
// empty, for a value that is no buffer, a size beyond kMaxImageSide a side, or a buffer
// with too few bytes (the latter two logged). The size is checked before anything is
// allocated for it.
const char* rgbaPixels(const char* method, JSValueRef value, int width, int height, JsArrayBufferData& data) {
    // A value that is no buffer is refused without a log line, unlike the two cases below.
    if (!extractJSAB(value, data)) return nullptr;
    size_t needed = 0;
    // Four bytes a pixel: a 100 x 50 picture needs 20000 bytes.
    if (!imageByteSize(width, height, 4, needed)) {
        LOGE("JSRuntime::%s refused the size %d x %d: each side must be 1 to %d", method, width, height,
             kMaxImageSide);
        data.free();
        return nullptr;
    }
    // The sign is tested before the cast, since a negative length turned into size_t would be huge
    // and pass as enough. A buffer longer than needed is accepted.
    if (data.m_nLen < 0 || static_cast<size_t>(data.m_nLen) < needed) {
        LOGE("JSRuntime::%s the buffer holds %d bytes, %d x %d pixels need %zu", method, data.m_nLen, width, height,
             needed);
        data.free();
        return nullptr;
    }
    // The pointer is only good while data lives, so the callers keep data in their own frame until
    // the encoder is done.
    return data.m_pBuffer;
}

// The bytes a picture of width x height pixels is counted with before it is encoded: its
// RGBA pixels, which an encoded file does not pass but by its headers.
uint64_t encodedBound(int width, int height) {
    // Widening each factor first keeps the product out of 32-bit arithmetic. For 100 x 50 the
    // result is 4 * 100 * 50 + 4096 = 24096.
    return uint64_t{4} * static_cast<uint64_t>(width) * static_cast<uint64_t>(height) + 4096;
}

// A block for an asset: length bytes and a terminating zero, recorded in the user data.
char* readAssetAlloc(int length, void* userData) {
    // The user data is the address of the caller's unique_ptr, so the block belongs to the caller
    // and is freed on each of its return paths. A second request would free the first block.
    auto* block = static_cast<std::unique_ptr<char[]>*>(userData);
    *block = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
    return block->get();
}

// An encoder result without bytes reaches the script as null rather than as an empty buffer, so
// the script can tell that there is no picture.
JSValueRef arrayBufferOf(const std::vector<char>& bytes) {
    if (bytes.empty()) return jsNull();
    return createJSAB(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

// The runtime is borrowed: it is stored here and only forgotten, not deleted, by the destructor.
JSRuntime::JSRuntime(JCScriptRuntime* runtime) : m_pScrpitRuntime(runtime) { m_pClassInfo = &JSCLSINFO; }

JSRuntime::~JSRuntime() { m_pScrpitRuntime = nullptr; }

// The string is the name the script sees, and it can differ from the C++ name: "setOnFrame" runs
// setOnFrameFunction and "showWebview" runs showWebView. Renaming a string breaks scripts,
// renaming a method does not.
void JSRuntime::exportJS() {
    JSCClass<JSRuntime>* binding = JSCClass<JSRuntime>::getInstance();
    binding->addMethod("setOnFrame", &JSRuntime::setOnFrameFunction);
    binding->addMethod("setOnDraw", &JSRuntime::setOnDrawFunction);
    binding->addMethod("setOnResize", &JSRuntime::setOnResizeFunction);
    binding->addMethod("setHref", &JSRuntime::setHref);
    binding->addMethod("disableBrennResManager", &JSRuntime::disableBrennResManager);
    binding->addMethod("disableBrennAutoRestoreLostedDevice", &JSRuntime::disableBrennAutoRestoreLostedDevice);
    binding->addMethod("setOnInvalidGLRes", &JSRuntime::setOnInvalidGLRes);
    binding->addMethod("setMouseEvtFunction", &JSRuntime::setMouseEvtFunction);
    binding->addMethod("setKeyEvtFunction", &JSRuntime::setKeyEvtFunction);
    binding->addMethod("setTouchEvtFunction", &JSRuntime::setTouchEvtFunction);
    binding->addMethod("setDeviceMotionEvtFunction", &JSRuntime::setDeviceMotionEvtFunction);
    binding->addMethod("setNetworkEvtFunction", &JSRuntime::setNetworkEvtFunction);
    binding->addMethod("setOnBackPressedFunction", &JSRuntime::setOnBackPressedFunction);
    binding->addMethod("setCmdBuffer", &JSRuntime::setCmdBuffer);
    binding->addMethod("setBuffer", &JSRuntime::setBuffer);
    binding->addMethod("showLoadingView", &JSRuntime::showLoadingView);
    binding->addMethod("flushRenderCommands", &JSRuntime::flushRenderCommands);
    binding->addMethod("appendBuffer", &JSRuntime::appendBuffer);
    // Read-only for the script; the value changes through setHref.
    binding->addProperty("presetUrl", &JSRuntime::getPresetUrl, nullptr);
    binding->addMethod("showAssistantTouch", &JSRuntime::showAssistantTouch);
    binding->addMethod("setScreenWakeLock", &JSRuntime::setScreenWakeLock);
    binding->addMethod("setSensorAble", &JSRuntime::setSensorAble);
    binding->addMethod("initFreeTypeDefaultFontFromFile", &JSRuntime::initFreeTypeDefaultFontFromFile);
    binding->addMethod("initFreeTypeDefaultFontFromBuffer", &JSRuntime::initFreeTypeDefaultFontFromBuffer);
    binding->addMethod("setFontFaceFromUrl", &JSRuntime::setFontFaceFromUrl);
    binding->addMethod("setFontFaceFromBuffer", &JSRuntime::setFontFaceFromBuffer);
    binding->addMethod("removeFont", &JSRuntime::removeFont);
    binding->addMethod("readFileFromAsset", &JSRuntime::readFileFromAsset);
    binding->addMethod("getCachePath", &JSRuntime::getCachePath);
    binding->addMethod("strTobufer", &JSRuntime::strTobufer);
    binding->addMethod("callMethod", &JSRuntime::callMethod);
    binding->addMethod("printCorpseImages", &JSRuntime::printCorpseImages);
    binding->addMethod("getCountVertext", &JSRuntime::getCountVertext);
    binding->addMethod("getCountGroup", &JSRuntime::getCountGroup);
    binding->addMethod("getCountNode", &JSRuntime::getCountNode);
    binding->addMethod("setExternalLink", &JSRuntime::setExternalLink);
    binding->addMethod("setExternalLinkEx", &JSRuntime::setExternalLinkEx);
    binding->addMethod("closeExternalLink", &JSRuntime::closeExternalLink);
    binding->addMethod("hideWebview", &JSRuntime::hideWebview);
    binding->addMethod("showWebview", &JSRuntime::showWebView);
    binding->addMethod("captureScreen", &JSRuntime::captureScreen);
    binding->addMethod("saveAsPng", &JSRuntime::saveAsPng);
    binding->addMethod("saveAsJpeg", &JSRuntime::saveAsJpeg);
    binding->addMethod("convertBitmapToPng", &JSRuntime::convertBitmapToPng);
    binding->addMethod("convertBitmapToJpeg", &JSRuntime::convertBitmapToJpeg);
    binding->addMethod("callWebviewJS", &JSRuntime::callWebviewJS);
    binding->addMethod("regShaderDefine", &JSRuntime::regShaderDefine);
    binding->addMethod("exit", &JSRuntime::exit);
    binding->finishToGlobal("brenn", this);
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<JSRuntime>::reset);
}

// ---- Callbacks ----

namespace {
using Handle = JCScriptRuntime::Handle;
}  // namespace

// This and the following setters keep no function in this object. Each passes it to the runtime
// under the handle of its event, with this object as the owner; the back-pressed function has a
// setter of its own in the runtime.
void JSRuntime::setOnFrameFunction(JSValueRef func) { m_pScrpitRuntime->setHandle(Handle::OnFrame, this, func); }
void JSRuntime::setOnDrawFunction(JSValueRef func) { m_pScrpitRuntime->setHandle(Handle::OnDraw, this, func); }
void JSRuntime::setOnResizeFunction(JSValueRef func) { m_pScrpitRuntime->setHandle(Handle::OnResize, this, func); }
void JSRuntime::setTouchEvtFunction(JSValueRef func) { m_pScrpitRuntime->setHandle(Handle::TouchEvt, this, func); }
void JSRuntime::setDeviceMotionEvtFunction(JSValueRef func) {
    m_pScrpitRuntime->setHandle(Handle::DeviceMotion, this, func);
}
void JSRuntime::setKeyEvtFunction(JSValueRef func) { m_pScrpitRuntime->setHandle(Handle::KeyEvt, this, func); }
void JSRuntime::setMouseEvtFunction(JSValueRef func) { m_pScrpitRuntime->setHandle(Handle::MouseEvt, this, func); }
void JSRuntime::setOnInvalidGLRes(JSValueRef func) { m_pScrpitRuntime->setHandle(Handle::InvalidGLRes, this, func); }
void JSRuntime::setNetworkEvtFunction(JSValueRef func) { m_pScrpitRuntime->setHandle(Handle::NetworkEvt, this, func); }
void JSRuntime::setOnBackPressedFunction(JSValueRef func) { m_pScrpitRuntime->setBackPressedHandle(this, func); }

// ---- Page URL ----

void JSRuntime::setHref(JSValueRef value) {
    // A value of the wrong type, like a null or empty text below, leaves the page URL as it was
    // and is not logged.
    if (!__TransferToCpp<char*>::is(value)) return;
    const char* text = JsCharToC(value);
    if (text == nullptr || *text == '\0') return;
    // Resolved against the page URL still in force, so this must come before setPageUrl replaces
    // it.
    const std::string resolved = m_pScrpitRuntime->pageUrl().resolve(text);
    // The host picks the cookie file and the cipher key: a network URL without one
    // ("http:///x", "http://:80/x") is refused and changes nothing.
    JCUrl page;
    // Cutting at the colon takes off the port: the host ":80" leaves an empty text and is refused,
    // "host:80" leaves "host", and a host without a colon is kept whole. File URLs are exempt, as
    // they need no host.
    if (page.parse(resolved.c_str()) && page.m_nProtocol != JCUrl::PROTOCOL_FILE &&
        page.m_strHost.substr(0, page.m_strHost.find(':')).empty()) {
        LOGE("JSRuntime::setHref refused %s: the URL has no host", urlForLog(resolved.c_str()).c_str());
        return;
    }
    // From here on the change is made step by step, with no way back, which is why the refusal
    // stands above.
    g_kSystemConfig.m_sPresetUrl = resolved;
    JCDownloadMgr* downloads = JCDownloadMgr::getInstance();
    // Rewriting set up for the previous page must not carry over to the downloads of the new one.
    downloads->clearUrlRewriting();
    m_pScrpitRuntime->setPageUrl(resolved);
    // Read back after setPageUrl, so the key and the cookie file below both follow the host of the
    // new page.
    const JCUrl& url = m_pScrpitRuntime->pageUrl();
    JCEncrypt::getpassCode(url.m_strHost);
    const std::string cookieFile = cookieFileFor(url.m_strHost);
    downloads->setCookieFile(cookieFile.c_str());
}

// Reads the process-wide configuration, so it gives the resolved form of the address, not the text
// the script passed to setHref.
std::string JSRuntime::getPresetUrl() { return g_kSystemConfig.m_sPresetUrl; }

// ---- Render command stream ----

void JSRuntime::setCmdBuffer(JSValueRef value) {
    // The runtime holds the value (handle 11) once it has taken it as the area, so a
    // refused value never lets go of the area still in use.
    m_pScrpitRuntime->setCmdBuffer(value);
}

void JSRuntime::setBuffer(JSValueRef value) { m_pScrpitRuntime->setBuffer(value); }

void JSRuntime::flushRenderCommands() { m_pScrpitRuntime->flushSharedCmdBuffer(); }

// Appends the bytes from offset up to offset + length of the script's buffer to the render
// commands. A wrong type or range is logged and appends nothing.
void JSRuntime::appendBuffer(JSValueRef buffer, int length, int offset) {
    JsArrayBufferData data(!isSupportTypedArrayAPI());
    if (!extractJSAB(buffer, data)) {
        LOGE("JSRuntime::appendBuffer buffer type error");
        return;
    }
    // The sum is taken in 64 bits because two large ints could overflow and slip past the test.
    // With a 64-byte buffer, offset 60 and length 4 just fit, while length 8 gives 68 and is
    // refused.
    if (offset < 0 || length < 0 || int64_t{offset} + int64_t{length} > int64_t{data.m_nLen}) {
        LOGE("JSRuntime::appendBuffer error dataSize > ArrayBuffer size");
        return;
    }
    // A length of 0 is valid and simply writes nothing.
    if (length > 0) m_pScrpitRuntime->appendRenderCmd(data.m_pBuffer + offset, length);
}

// Builds the record by hand because the name varies in length. "ABC" gives 12 bytes of head, 4 of
// padded name and 8 of value, 24 in all; a null name counts as length 0 and gives 20.
void JSRuntime::regShaderDefine(const char* name, long long value) {
    // 0, the command, the name's length, the name padded to 4 bytes, the 64-bit value.
    const int32_t length = name ? static_cast<int32_t>(std::strlen(name)) : 0;
    const int32_t head[3] = {0, static_cast<int32_t>(JCPublicCmd::registShaderDefine), length};
    // Rounds up to a multiple of 4: 3 becomes 4, 4 stays 4, 5 becomes 8. The head still carries
    // the unpadded length.
    const size_t padded = (static_cast<size_t>(length) + 3) & ~size_t{3};
    const int64_t v = value;
    // The zero fill supplies the padding bytes after the name, so they need no step of their own.
    std::vector<char> record(sizeof head + padded + sizeof v, '\0');
    std::memcpy(record.data(), head, sizeof head);
    if (length > 0) std::memcpy(record.data() + sizeof head, name, static_cast<size_t>(length));
    // Copied bytewise because the value may not lie on an 8-byte boundary: after a 5-letter name
    // it starts at byte 20.
    std::memcpy(record.data() + sizeof head + padded, &v, sizeof v);
    m_pScrpitRuntime->appendRenderCmd(record.data(), static_cast<int>(record.size()));
}

int JSRuntime::getCountVertext() { return m_pScrpitRuntime->vertexCount(); }
int JSRuntime::getCountGroup() { return m_pScrpitRuntime->groupCount(); }
int JSRuntime::getCountNode() { return m_pScrpitRuntime->nodeCount(); }

// ---- Files and buffers ----

JSValueRef JSRuntime::readFileFromAsset(JsName file, const char* encoding) {
    // Without an asset source or a name the answer is null, and no missing file is logged.
    JCFileSource* assets = m_pScrpitRuntime->assetSource();
    if (assets == nullptr || file.m_pText == nullptr) return jsNull();
    std::unique_ptr<char[]> block;
    int length = 0;
    // The loader gets its memory from readAssetAlloc, which fills block. Testing block as well
    // covers a load that reports success without having asked for memory.
    if (!assets->loadFileContent(file.m_pText, &readAssetAlloc, &block, length) || !block) {
        // Said with the path looked for: what a script does next with a missing file (an
        // image loaded from its copy in the writable root) names only the copy.
        sayMissingAsset(*assets, file.m_pText);
        return jsNull();
    }
    // Only the exact text "utf8" gives a string; null, "UTF8" or "utf-8" give an ArrayBuffer.
    if (encoding != nullptr && std::strcmp(encoding, "utf8") == 0) {
        // Uses the extra byte that readAssetAlloc reserves. The conversion gets only a pointer, so
        // a file with a zero byte inside yields just the text before it.
        block[static_cast<size_t>(length)] = '\0';
        return __TransferToJs<const char*>::ToJs(block.get());
    }
    // The length leaves out the extra byte, so the script sees exactly the file's size.
    return createJSAB(block.get(), length);
}

std::string JSRuntime::getCachePath() { return JCBrenn::s_pBrenn ? JCBrenn::s_pBrenn->m_sAppCachePath : std::string(); }

// The terminating zero is part of the buffer: "abc" gives 4 bytes, and an empty or null text gives
// 1.
JSValueRef JSRuntime::strTobufer(const char* text) {
    if (text == nullptr) text = "";
    return createJSABAligned(text, static_cast<int>(std::strlen(text)) + 1);
}

// ---- Images ----

bool JSRuntime::saveAsPng(JSValueRef pixels, int width, int height, JsName path) {
    if (path.m_pText == nullptr) return false;
    JsArrayBufferData data(!isSupportTypedArrayAPI());
    const char* rgba = rgbaPixels("saveAsPng", pixels, width, height, data);
    // A refused buffer ends here without touching the quota. Otherwise the quota gets the path,
    // the estimated size and the encoder as a function to run. The omsa:: prefix is needed, since
    // the bare name would find this method instead of the codec's function.
    return rgba != nullptr && JCStorageQuota::shared().write("saveAsPng", path.m_pText, encodedBound(width, height), [&] {
        return omsa::saveAsPng(rgba, width, height, path.m_pText);
    });
}

bool JSRuntime::saveAsJpeg(JSValueRef pixels, int width, int height, JsName path) {
    if (path.m_pText == nullptr) return false;
    JsArrayBufferData data(!isSupportTypedArrayAPI());
    const char* rgba = rgbaPixels("saveAsJpeg", pixels, width, height, data);
    if (rgba == nullptr) return false;
    // The JPEG writer takes a description of the pixels. 32 bits a pixel and RGBA must agree with
    // the 4 bytes a pixel that rgbaPixels has checked.
    ImageBaseInfo info;
    info.m_nWidth = width;
    info.m_nHeight = height;
    info.m_nBpp = 32;
    info.m_nGLFormat = 0x1908;  // GL_RGBA
    return JCStorageQuota::shared().write("saveAsJpeg", path.m_pText, encodedBound(width, height),
                                          [&] { return omsa::saveAsJpeg(rgba, info, path.m_pText); });
}

JSValueRef JSRuntime::convertBitmapToPng(JSValueRef pixels, int width, int height) {
    JsArrayBufferData data(!isSupportTypedArrayAPI());
    const char* rgba = rgbaPixels("convertBitmapToPng", pixels, width, height, data);
    if (rgba == nullptr) return jsNull();
    // Encodes in memory, so neither a path nor the storage quota is involved.
    return arrayBufferOf(omsa::convertBitmapToPng(rgba, width, height, 8));
}

JSValueRef JSRuntime::convertBitmapToJpeg(JSValueRef pixels, int width, int height) {
    JsArrayBufferData data(!isSupportTypedArrayAPI());
    const char* rgba = rgbaPixels("convertBitmapToJpeg", pixels, width, height, data);
    if (rgba == nullptr) return jsNull();
    // As with PNG, the encoded bytes are put into a new script buffer, and the temporary vector
    // goes away with this statement.
    return arrayBufferOf(omsa::convertBitmapToJpeg(rgba, width, height, 32));
}

// ---- Fonts: the script runtime's font renderer ----

bool JSRuntime::initFreeTypeDefaultFontFromFile(const char* paths) {
    // The font methods all give false when the runtime has no font renderer, so the script cannot
    // tell that from a font that was refused.
    JCFreeTypeFontRender* fonts = m_pScrpitRuntime->freeTypeRender();
    return fonts != nullptr && fonts->initDefaultFont(paths);
}

bool JSRuntime::initFreeTypeDefaultFontFromBuffer(JSValueRef buffer) {
    JCFreeTypeFontRender* fonts = m_pScrpitRuntime->freeTypeRender();
    JsArrayBufferData data(!isSupportTypedArrayAPI());
    if (fonts == nullptr || !extractJSAB(buffer, data)) return false;
    // The renderer gets a pointer into data, which is gone when this method returns.
    return fonts->initDefaultFont(data.m_pBuffer, data.m_nLen);
}

bool JSRuntime::setFontFaceFromUrl(const char* name, const char* path) {
    JCFreeTypeFontRender* fonts = m_pScrpitRuntime->freeTypeRender();
    return fonts != nullptr && fonts->setFontFaceFromUrl(name, path);
}

bool JSRuntime::setFontFaceFromBuffer(const char* name, JSValueRef buffer) {
    JCFreeTypeFontRender* fonts = m_pScrpitRuntime->freeTypeRender();
    JsArrayBufferData data(!isSupportTypedArrayAPI());
    // The renderer is tested before the buffer is unpacked, so a runtime without one does no work
    // on the value.
    if (fonts == nullptr || !extractJSAB(buffer, data)) return false;
    return fonts->setFontFaceFromBuffer(name, data.m_pBuffer, data.m_nLen);
}

bool JSRuntime::removeFont(const char* name) {
    JCFreeTypeFontRender* fonts = m_pScrpitRuntime->freeTypeRender();
    return fonts != nullptr && fonts->removeFont(name);
}

// ---- Platform ----

std::string JSRuntime::callMethod(int objId, bool isSync, const char* className, const char* methodName,
                                  const char* param) {
    platformBridge().callMethod(objId, isSync, className, methodName, param);
    // The returned text is empty for synchronous calls too; the script cannot read an answer from
    // it.
    return std::string();
}

// The function is stored before the capture is asked for, so that it is in place however soon the
// picture arrives. A later call replaces the stored function.
void JSRuntime::captureScreen(JSValueRef func) {
    m_pScrpitRuntime->setHandle(Handle::CaptureScreen, this, func);
    platformBridge().captureScreen();
}

void JSRuntime::setScreenWakeLock(bool on) { platformBridge().setScreenWakeLock(on); }

void JSRuntime::setSensorAble(bool on) { platformBridge().setSensorAble(on); }

// The floating assistant button: shown or hidden on the main thread.
void JSRuntime::showAssistantTouch(bool show) { platformBridge().showAssistantTouch(show); }

// Reports the images of the renderer's image manager that still hold pixels.
void JSRuntime::printCorpseImages() {
    // Either pointer may be missing, for instance while there is no renderer; the call then does
    // nothing.
    JCBrennRender* render = JCBrenn::s_pBrennRender.get();
    JCImageManager* images = render != nullptr ? render->getImageManager() : nullptr;
    if (images == nullptr) return;
    // The report goes to the log; the file name is passed along but not written.
    std::string path;
    // Without an engine object the path stays empty and the report is still made.
    if (JCBrenn* engine = JCBrenn::s_pBrenn) path = joinPath(engine->m_sLocalStoragePath, "imagesLog.txt");
    images->printCorpseImages(path.c_str());
}

// ---- Web page overlay ----

void JSRuntime::setExternalLink(const char* url) { platformBridge().setExternalLink(url, 0, 0, 0, 0, true); }

// Hands the script's position, size and close-button choice on unchecked. setExternalLink above is
// the same bridge call with 0 for the four numbers and the close button on.
void JSRuntime::setExternalLinkEx(const char* url, int x, int y, int width, int height, bool showClose) {
    platformBridge().setExternalLink(url, x, y, width, height, showClose);
}

void JSRuntime::closeExternalLink() { platformBridge().closeExternalLink(); }
void JSRuntime::hideWebview() { platformBridge().hideWebView(); }
void JSRuntime::showWebView() { platformBridge().showWebView(); }

// The function names are logged in full, so sensitive values belong in the JSON parameter alone.
void JSRuntime::callWebviewJS(const char* functionName, const char* jsonParam, const char* callbackFunction) {
    // The JSON text may carry login or payment data: the log line gives its length.
    LOGI("JSRuntime::callWebviewJS functionName=%s,sJsonParam=[%zu bytes],sCallbackFunction=%s",
         functionName ? functionName : "", jsonParam ? std::strlen(jsonParam) : size_t{0},
         callbackFunction ? callbackFunction : "");
    // The bridge gets the pointers as they came, null included; the empty texts above stand in for
    // null in the log line only.
    platformBridge().callWebviewJS(functionName, jsonParam, callbackFunction);
}

}  // namespace omsa
