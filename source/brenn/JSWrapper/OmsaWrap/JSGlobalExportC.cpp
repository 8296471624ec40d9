/*
 * Builds the script's view of the native side when a script context starts, and implements the
 * global functions that need no class of their own. JSGlobalExportC exports the objects and
 * classes first, then the text canvas, then the flat list of global functions, each bound by its
 * C++ address. The function bodies reach the rest of the program through shared state: the current
 * thread's script runtime, the renderer, the main JCBrenn object and the platform bridge. Several
 * of these can be absent, so the bodies test the pointers they depend on and otherwise do nothing
 * or return an empty value.
 */
#include "brenn/JSWrapper/OmsaWrap/JSGlobalExportC.h"

#include <cstdint>
#include <cstring>

#include "brenn/JCBrenn.h"
#include "brenn/JCPlatformBridge.h"
#include "brenn/JCScriptRuntime.h"
#include "brenn/JCStorageQuota.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCArrayBuffer.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCGlobal.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/OmsaWrap/JSArrayBufferRef.h"
#include "brenn/JSWrapper/OmsaWrap/JSAudio.h"
#include "brenn/JSWrapper/OmsaWrap/JSBrennConfig.h"
#include "brenn/JSWrapper/OmsaWrap/JSConsole.h"
#include "brenn/JSWrapper/OmsaWrap/JSDOMParser.h"
#include "brenn/JSWrapper/OmsaWrap/JSFileSystem.h"
#include "brenn/JSWrapper/OmsaWrap/JSFuncWrapper.h"
#include "brenn/JSWrapper/OmsaWrap/JSGraphics.h"
#include "brenn/JSWrapper/OmsaWrap/JSHistory.h"
#include "brenn/JSWrapper/OmsaWrap/JSIOSEditBox.h"
#include "brenn/JSWrapper/OmsaWrap/JSImage.h"
#include "brenn/JSWrapper/OmsaWrap/JSMarket.h"
#include "brenn/JSWrapper/OmsaWrap/JSMeasureTextInfo.h"
#include "brenn/JSWrapper/OmsaWrap/JSNode2D.h"
#include "brenn/JSWrapper/OmsaWrap/JSNotify.h"
#include "brenn/JSWrapper/OmsaWrap/JSOmsaContext.h"
#include "brenn/JSWrapper/OmsaWrap/JSParticleTemplate2D.h"
#include "brenn/JSWrapper/OmsaWrap/JSRuntime.h"
#include "brenn/JSWrapper/OmsaWrap/JSShaderActiveInfo.h"
#include "brenn/JSWrapper/OmsaWrap/JSTextMemoryCanvas.h"
#include "brenn/JSWrapper/OmsaWrap/JSWebGLContext.h"
#include "brenn/JSWrapper/OmsaWrap/JSWebSocket.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlAttr.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlDocument.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlNode.h"
#include "brenn/JSWrapper/OmsaWrap/JSZip.h"
#include "brenn/JSWrapper/OmsaWrap/JsAppCache.h"
#include "brenn/JSWrapper/OmsaWrap/XMLHttpRequest.h"
#include "common/JCBuffer.h"
#include "common/fileSystem/JCFileSource.h"
#include "common/fileSystem/JCFileSystem.h"
#include "common/util/JCCommonMethod.h"
#include "common/util/JCMD5.h"
#include "common/util/JCTime.h"
#include "common/util/Log.h"
#include "render/JCBrennRender.h"
#include "render/text/JCTextMemoryCanvas.h"

namespace omsa {

int g_bEnableTouch = 1;

namespace {

// The strings are the names scripts call, and several differ from the C++ names, such as
// "decodeTemp" for UrlDecode and "reloadJS" for reloadCurJSThread. Renaming a C++ function is
// harmless to scripts, but changing a string here breaks them.
void exportGlobalFunctions() {
    JSCGlobal* global = JSCGlobal::getInstance();
    global->addFunction("setTouchEvtFunction", &setTouchEvtFunc);
    global->addFunction("setKeyEvtFunction", &setKeyEvtFunc);
    global->addFunction("setJoystickEvtFunction", &setJoystickEvtFunc);
    global->addFunction("tmGetCurms", &tmGetCurms);
    global->addFunction("reloadJS", &reloadCurJSThread);
    global->addFunction("simAndroidDeviceLosted", &simAndroidDeviceLosted);
    global->addFunction("getExePath", &getExePath);
    global->addFunction("getInnerHeight", &getInnerHeight);
    global->addFunction("getInnerWidth", &getInnerWidth);
    // The current value is passed, not the variable's address, so g_bEnableTouch has to be set
    // before the export runs to have an effect on this script context.
    global->addProperty("enableTouch", g_bEnableTouch);
    global->addFunction("alert", &JSAlert);
    global->addFunction("print", &JSPrint);
    global->addFunction("evalJS", &evalJS);
    global->addFunction("PerfShow", &PerfShow);
    global->addFunction("PerfAddData", &PerfAddData);
    global->addFunction("PerfUpdateDt", &PerfUpdateDt);
    global->addFunction("readFileSync", &readFileSyncJS);
    global->addFunction("writeStrFileSync", &writeStrFileSync);
    global->addFunction("readTextAsset", &readTextAsset);
    global->addFunction("fs_exists", &JSFileSystem::exists);
    global->addFunction("fs_mkdir", &JSFileSystem::mkdir);
    global->addFunction("fs_rm", &JSFileSystem::rm);
    global->addFunction("fs_rmDir", &JSFileSystem::rmDir);
    global->addFunction("fs_rmDirSync", &JSFileSystem::rmDirSync);
    global->addFunction("fs_readdirSync", &JSFileSystem::readdirSync);
    global->addFunction("fs_lstatSync", &JSFileSystem::lstatSync);
    global->addFunction("fs_writeFileSync", &JSFileSystem::JSWriteFileSync);
    global->addFunction("decodeTemp", &UrlDecode);
    global->addFunction("showAlertOnJsException", &showAlertOnJsException);
    global->addFunction("fs_readFileSync", &JSFileSystem::readBinFileSync);
    global->addFunction("downloadBigFile", &_downloadBigFile);
    global->addFunction("downloadGetHeader", &_downloadGetHeader);
    // The script gets the variant that unpacks a buffer value; calcMD5 itself takes a raw pointer
    // and length, which a script cannot supply.
    global->addFunction("calcmd5", &calcMD5_JSAB);
    // Download wrappers whose requests have not completed when this script thread ends
    // are deleted with it.
    JSClassMgr::GetThreadInstance().push_back(&JSFuncWrapper::releaseAll);
}

// The text canvas belongs to the renderer, while the font objects belong to the script runtime, so
// they are connected again at each export. The canvas receives the address of the runtime's font
// manager, which must therefore stay valid for as long as the canvas uses it. Without a renderer
// the script object is still exported, but no canvas is attached to it.
void exportTextCanvas(JCScriptRuntime& runtime) {
    auto* textCanvas = new JSTextMemoryCanvas();
    JCBrennRender* render = JCBrenn::s_pBrennRender.get();
    JCTextMemoryCanvas* canvas = render != nullptr ? render->getTextMemoryCanvas() : nullptr;
    if (canvas != nullptr) {
        canvas->setFreeTypeFontRender(runtime.freeTypeRender());
        canvas->setFontManager(&runtime.fontManager());
        textCanvas->setMemoryCanvas(canvas);
    }
    textCanvas->exportJS();
}

}  // namespace

// Runs on the script thread, because the exports and the reset list work on that thread's own
// context. Most classes export through a static function, while the console, configuration and
// notification objects export through their single instance. "brennMarket" is the one export that
// depends on a condition: it is left out when the runtime has no market.
void JSGlobalExportC(JCScriptRuntime& scriptRuntime) {
    // 1. The global object "brenn".
    JSRuntime* runtime = new JSRuntime(&scriptRuntime);
    runtime->exportJS();

    // 2. "history".
    (new JSHistory())->exportJS();

    // 3. The classes and global objects, in this order; each joins here when its class
    // is built:
    //    3.1 JSConsole::exportJS                       "_console"
    JSConsole::GetInstance()->exportJS();
    //    3.2 JSImage::exportJS                         "image"
    JSImage::exportJS();
    //    3.3 JSWebGLContext::exportJS                  "WebGLContext"
    JSWebGLContext::exportJS();
    //    3.4 XMLHttpRequest::exportJS                  "_XMLHttpRequest"
    XMLHttpRequest::exportJS();
    //    3.5 JSBrennConfig::getInstance()->exportJS()  "brennConfig"
    JSBrennConfig::getInstance()->exportJS();
    //    3.6 JSXmlDocument::exportJS                   "_XmlDocument"
    JSXmlDocument::exportJS();
    //    3.7 JSXmlNode::exportJS                       "_XmlNode"
    JSXmlNode::exportJS();
    //    3.8 JSXmlAttr::exportJS                       "_XmlAttr"
    JSXmlAttr::exportJS();
    //    3.9 JSDOMParser::exportJS                     "_DOMParser"
    JSDOMParser::exportJS();
    //    3.10 JSAudio::exportJS                        "BrennAudio"
    JSAudio::exportJS();
    //    3.11 JsAppCache::exportJS                     "AppCache"
    JsAppCache::exportJS();
    //    3.12 JSWebSocket::exportJS                    "BrennWebSocket"
    JSWebSocket::exportJS();
    //    3.13 JSMeasureTextInfo::exportJS              "measureText"
    JSMeasureTextInfo::exportJS();
    //    3.14 JSShaderActiveInfo::exportJS             "JSShaderActiveInfo"
    JSShaderActiveInfo::exportJS();
    //    3.15 JSMarket::exportJS                       "brennMarket" (the runtime's market)
    if (JSMarket* market = scriptRuntime.getMarket()) market->exportJS();
    //    3.16 JSZip::exportJS                          "ZipFile"
    JSZip::exportJS();
    //    3.17 JSNotify::exportJS                       "brennNotify"
    JSNotify::GetInstance()->exportJS();
    //    3.18 JSOmsaContext::exportJS                  "context"
    JSOmsaContext::exportJS();
    //    3.19 JSIOSEditBox::exportJS                   "BrennInput"
    JSIOSEditBox::exportJS();
    //    3.20 JSNode2D::exportJS                       "brennNode2D"
    JSNode2D::exportJS();
    //    3.21 JSGraphics::exportJS                     "_brennGraphics"
    JSGraphics::exportJS();
    //    3.22 JSParticleTemplate2D::exportJS           "_brennParticleTemplate2D"
    JSParticleTemplate2D::exportJS();
    //    3.23 JSArrayBufferRef::exportJS               "ArrayBufferRef"
    JSArrayBufferRef::exportJS();

    // 4. "BrennTextCanvas": over the renderer's text canvas, which measures and parses
    //    fonts with the script runtime's FreeType renderer and font manager.
    exportTextCanvas(scriptRuntime);

    // 5. The global functions and the constant "enableTouch".
    exportGlobalFunctions();
}

// The empty bodies drop their argument, so the script function is neither stored nor protected
// from garbage collection.
void setTouchEvtFunc(JSValueRef) {}
void setKeyEvtFunc(JSValueRef) {}
void setJoystickEvtFunc(JSValueRef) {}

// The stop flag is raised before the command is posted, so the script loop has been told to end by
// the time the main thread can see the request. The reload is not done here: the call returns to
// the script that made it. Without a JCBrenn object only the flag is raised.
void reloadCurJSThread() {
    platformBridge().stopScriptLoop();
    if (JCBrenn::s_pBrenn != nullptr) JCBrenn::s_pBrenn->postCmdToMainThread(JCBrenn::CMD_RELOAD, 0, 0);
}

// The two steps are guarded separately, so memory is still cleared when there is no renderer.
void simAndroidDeviceLosted() {
    if (JCBrennRender* render = JCBrenn::s_pBrennRender.get()) render->onGLDeviceLosted();
    if (JCBrenn::s_pBrenn != nullptr) JCBrenn::s_pBrenn->onClearMemory();
}

JSValueRef getExePath() { return JSValueMakeNull(__TlsData::GetCurContext()); }

// Width and height are two separate atomic loads. A script that reads both while the size is
// changing may get the width of one size and the height of another.
int getInnerWidth() { return g_nInnerWidth.load(); }
int getInnerHeight() { return g_nInnerHeight.load(); }

// The bridge receives the pointer as it is, null included; the log line substitutes an empty text
// because formatting a null pointer with %s is undefined.
void JSAlert(const char* text) {
    platformBridge().alert(text);
    LOGI("alert=%s", text ? text : "");
}

void JSPrint(const char* text) {
    if (text == nullptr) return;
    // The text is passed as an argument and not as the format, so a percent sign in it, as in
    // "50%d", is printed literally.
    LOGI("%s\n", text);
}

void evalJS(const char* source) { __JSRun::Run(source); }

// Sets the renderer's flag directly instead of appending a command, so it is not ordered with the
// drawing commands of the frame, unlike the two data functions below.
void PerfShow(int show) {
    if (JCBrennRender* render = JCBrenn::s_pBrennRender.get()) render->m_bShowPerfHUD = show != 0;
}

// The sample is dropped when the calling thread has no script runtime, as there is no command
// buffer to append it to.
void PerfAddData(int id, int colour, float a, float b) {
    if (JCScriptRuntime* runtime = JCScriptRuntime::current())
        runtime->appendPublicCmd(JCPublicCmd::PerfAddData, static_cast<int32_t>(id), static_cast<int32_t>(colour), a, b);
}

void PerfUpdateDt(int id, float value) {
    if (JCScriptRuntime* runtime = JCScriptRuntime::current())
        runtime->appendPublicCmd(JCPublicCmd::PerfUpdateDt, static_cast<int32_t>(id), value);
}

std::string readFileSyncJS(JsName path, JSValueRef) {
    // Every character of the file, a U+0000 too: a script reads its save back whole.
    JCBuffer buf;
    if (path.m_pText == nullptr || !readFileSync(path.m_pText, buf, 0)) return std::string();
    // The string is built from pointer and length, so a file holding 'a', 0, 'b' gives three
    // characters instead of ending after the first.
    return std::string(buf.m_pPtr, static_cast<size_t>(buf.length()));
}

void writeStrFileSync(JsName path, JSValueRef text) {
    std::string bytes;
    if (path.m_pText == nullptr || !JsValueToUTF8(text, bytes)) return;
    // The writer takes an int length, so the size is checked before the cast below. It counts
    // UTF-8 bytes, not characters: "é" counts as 2.
    if (bytes.size() > static_cast<size_t>(JCBuffer::kMaxLength)) return;
    // The write is handed to the quota as a callback together with its byte count. The lambda
    // captures path and bytes by reference, so it may run only before this function returns.
    JCStorageQuota::shared().write("writeStrFileSync", path.m_pText, bytes.size(), [&] {
        return writeFileSync1(path.m_pText, bytes.data(), static_cast<int>(bytes.size()), 0);
    });
}

std::string readTextAsset(JsName file) {
    JCFileSource* assets = JCBrenn::s_pAssetsFiles;
    if (assets == nullptr || file.m_pText == nullptr) return std::string();
    char* data = nullptr;
    int length = 0;
    if (!assets->loadFileContent(file.m_pText, data, length) || data == nullptr) {
        // A failed load may still have set data, and the caller owns that array. Deleting a null
        // pointer has no effect, so one path serves both cases.
        delete[] data;
        return std::string();
    }
    // The text is copied before the array is freed. Content of 'a', 0, 'b' gives one character
    // here, where readFileSyncJS would give three.
    std::string text(data);
    delete[] data;
    return text;
}

std::string calcMD5_JSAB(JSValueRef buffer) {
    JsArrayBufferData bytes(!isSupportTypedArrayAPI());
    // A value that is no buffer gives "", which differs from the result for an empty buffer that
    // is accepted: that one gets the digest of zero bytes.
    if (!extractJSAB(buffer, bytes)) return std::string();
    return calcMD5(bytes.m_pBuffer, bytes.m_nLen);
}

std::string calcMD5(const char* bytes, int length) {
    JCMD5 md5;
    // A negative length counts as 0; cast directly to unsigned long it would become a huge size
    // and the digest would read far past the buffer. Zero bytes give
    // d41d8cd98f00b204e9800998ecf8427e.
    md5.GenerateMD5(reinterpret_cast<const unsigned char*>(bytes), length > 0 ? static_cast<unsigned long>(length) : 0);
    return md5.ToString();
}

}  // namespace omsa
