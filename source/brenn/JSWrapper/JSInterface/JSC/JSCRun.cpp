#include "brenn/JSWrapper/JSInterface/JSC/JSCRun.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "brenn/JCPlatformBridge.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTypedArrayEJ.h"
#include "common/util/JCCommonMethod.h"
#include "common/util/Log.h"

namespace omsa {

bool gbAlertException = true;

void showAlertOnJsException(bool show) { gbAlertException = show; }

namespace {

// Stands for a text that the script engine could not produce (an exception object whose
// own string conversion throws).
constexpr const char* kNoText = "unknown error";

// The report text; reports run one at a time on the script thread.
char s_reportBuffer[10240];
// Set while a report runs the script's hook: an exception raised by the hook itself is
// reported without calling the hook again, so a throwing hook cannot recurse.
bool s_bInErrorHook = false;

// The exceptions reported in full in the context generation s_nSeenGeneration, with how
// often each came again since. Script thread only. At most kSeenExceptions are
// remembered: beyond them a new exception is reported in full each time.
struct SeenException {
    std::string description;
    long repeats = 0;
};
constexpr size_t kSeenExceptions = 32;
std::vector<SeenException> s_vSeen;
uint64_t s_nSeenGeneration = 0;

}  // namespace

bool __JSRun::Run(const char* text, JSValueRef* result, const char* sourceURL) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!ctx || !text) return false;
    JSStringHolder script(text);
    JSValueRef exception = nullptr;
    JSValueRef value;
    if (sourceURL != nullptr) {
        JSStringHolder url(sourceURL);
        value = JSEvaluateScript(ctx, script.get(), nullptr, url.get(), 1, &exception);
    } else {
        value = JSEvaluateScript(ctx, script.get(), nullptr, nullptr, 0, &exception);
    }
    if (exception) {
        OutputException(exception);
        return false;
    }
    if (result && value) *result = value;
    return true;
}

std::string __JSRun::DescribeException(const char* file, const char* line, const char* text) {
    if (line == nullptr) return std::string("uncaught exception: ") + text;
    return std::string(file != nullptr && *file != '\0' ? file : "(script text)") + ":" + line + ": " + text;
}

std::unique_ptr<char[]> __JSRun::__ToCppString(JSValueRef value, JSContextRef ctx) {
    if (!value || !ctx) return nullptr;
    JSValueRef exception = nullptr;
    JSStringHolder str(JSValueToStringCopy(ctx, value, &exception));
    if (exception || !str) return nullptr;
    size_t size = JSStringGetMaximumUTF8CStringSize(str.get()) + 1;
    auto text = std::make_unique<char[]>(size);
    JSStringGetUTF8CString(str.get(), text.get(), size);
    return text;
}

void __JSRun::OutputException(JSValueRef exception) {
    JSContextRef ctx = __TlsData::GetCurContext();
    if (!exception || !ctx || __TlsData::GetScriptsEnded()) return;

    JSValueRef toObjectException = nullptr;
    JSObjectRef object = JSValueToObject(ctx, exception, &toObjectException);
    if (toObjectException) object = nullptr;
    JSValueRef lineValue = GetPropertyNamed(ctx, object, "line");
    JSValueRef columnValue = GetPropertyNamed(ctx, object, "column");
    JSValueRef fileValue = GetPropertyNamed(ctx, object, "sourceURL");
    if (!lineValue) lineValue = JSValueMakeUndefined(ctx);
    if (!columnValue) columnValue = JSValueMakeUndefined(ctx);

    std::unique_ptr<char[]> messageText = __ToCppString(exception, ctx);
    std::unique_ptr<char[]> lineText = __ToCppString(lineValue, ctx);
    std::unique_ptr<char[]> columnText = __ToCppString(columnValue, ctx);
    const char* message = messageText ? messageText.get() : kNoText;
    const char* line = lineText ? lineText.get() : kNoText;
    const char* column = columnText ? columnText.get() : kNoText;

    // Where it came from, before the hook runs (its own exception is reported after).
    std::unique_ptr<char[]> fileText;
    if (fileValue && JSValueIsString(ctx, fileValue)) fileText = __ToCppString(fileValue, ctx);
    const bool hasLine = lineValue && JSValueIsNumber(ctx, lineValue);
    std::string description = DescribeException(fileText ? fileText.get() : nullptr, hasLine ? line : nullptr, message);
    // Another context: what the last one repeated was its own (the script thread says
    // it as it ends).
    if (s_nSeenGeneration != __TlsData::GetContextGeneration()) {
        s_vSeen.clear();
        s_nSeenGeneration = __TlsData::GetContextGeneration();
    }
    auto seen = std::find_if(s_vSeen.begin(), s_vSeen.end(),
                             [&](const SeenException& s) { return s.description == description; });
    const bool repeat = seen != s_vSeen.end();
    if (repeat) {
        ++seen->repeats;
        platformBridge().scriptExceptionRepeated();
    } else {
        platformBridge().scriptException(description.c_str());
        if (s_vSeen.size() < kSeenExceptions) s_vSeen.push_back({std::move(description), 0});
    }

    if (!s_bInErrorHook) {
        std::string encodedMessage = UrlEncode(message);
        std::string hook = "if(brenn.onerror){brenn.onerror('" + encodedMessage + "','undefined','" +
                           UrlEncode(line) + "','" + UrlEncode(column) + "','" + encodedMessage + "');};";
        s_bInErrorHook = true;
        Run(hook.c_str());
        s_bInErrorHook = false;
    }
    if (repeat) return;

    std::snprintf(s_reportBuffer, sizeof s_reportBuffer, "exception info: [%s] at line %s\n", message, line);
    if (gbAlertException) {
        platformBridge().alert(s_reportBuffer);
        return;
    }
    // The log line, and at debug level 4 and above the same text in an alert.
    LOGE("==JSERROR:\n%s", s_reportBuffer);
}

void __JSRun::ReportRepeats() {
    for (const SeenException& seen : s_vSeen) {
        if (seen.repeats == 0) continue;
        logText(LogLevel::Error, seen.description + " (thrown " + std::to_string(seen.repeats) + " more time" +
                                     (seen.repeats == 1 ? ")" : "s)"));
    }
    s_vSeen.clear();
}

}  // namespace omsa
