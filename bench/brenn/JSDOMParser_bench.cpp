// Parsing a 5 MB XML document through "_DOMParser" (the script's string taken over as
// UTF-8, parsed by rapidxml and mirrored into native nodes, every name and value
// copied) against rapidxml's parse<0> alone on a copy of the same text. The goal: at
// most 3 times rapidxml ("ratio" in BM_DOMParserOverRapidxmlRatio).
#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>
#include <rapidxml/rapidxml.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "brenn/JSWrapper/JSInterface/JSC/JSCHolders.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCTlsData.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSClassMgr.h"
#include "brenn/JSWrapper/OmsaWrap/JSDOMParser.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlAttr.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlDocument.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlNode.h"

namespace {

using namespace omsa;

constexpr size_t kTextSize = 5 * 1024 * 1024;

// Items with attributes, an entity, text and nested elements, up to 5 MB.
const std::string& document() {
    static const std::string s_text = [] {
        std::string text = "<?xml version='1.0' encoding='utf-8'?>\n<catalogue version='2'>\n";
        for (int i = 0; text.size() < kTextSize; ++i) {
            const std::string n = std::to_string(i);
            text += "  <item id='" + n + "' name='item " + n + "' kind='tools &amp; parts'>\n"
                    "    <title>The item number " + n + "</title>\n"
                    "    <price currency='EUR'>" + std::to_string(i % 997) + ".50</price>\n"
                    "    <tags><tag>red</tag><tag>large</tag><tag>sale</tag></tags>\n"
                    "    <note><![CDATA[kept <as> is]]></note>\n"
                    "  </item>\n";
        }
        return text + "</catalogue>\n";
    }();
    return s_text;
}

// A script context with the DOM classes, the document as a script string and a function
// that parses it.
class Fixture {
public:
    Fixture() {
        m_ctx = JSGlobalContextCreate(nullptr);
        __TlsData::SetCurContext(m_ctx);
        JSXmlDocument::exportJS();
        JSXmlNode::exportJS();
        JSXmlAttr::exportJS();
        JSDOMParser::exportJS();
        JSStringHolder name("text");
        JSStringHolder text(document().c_str());
        JSObjectSetProperty(m_ctx, JSContextGetGlobalObject(m_ctx), name.get(), JSValueMakeString(m_ctx, text.get()), 0,
                            nullptr);
        JSStringHolder script(
            "(function () { var parser = new _DOMParser(); return parser.parseFromString(text, 'text/xml')"
            ".childNodes.length; })");
        m_parse = JSValueToObject(m_ctx, JSEvaluateScript(m_ctx, script.get(), nullptr, nullptr, 1, nullptr), nullptr);
        JSValueProtect(m_ctx, m_parse);
    }
    ~Fixture() {
        JSValueUnprotect(m_ctx, m_parse);
        JSClassMgr::resetAllRegisteredClasses();
        __TlsData::SetCurContext(nullptr);
        JSGlobalContextRelease(m_ctx);
    }
    double parse() {
        return JSValueToNumber(m_ctx, JSObjectCallAsFunction(m_ctx, m_parse, nullptr, 0, nullptr, nullptr), nullptr);
    }
    // Frees the documents of earlier parses, which only the collector lets go of; kept
    // out of the timings, so that each parse starts from the same heap.
    void collect() { JSGarbageCollect(m_ctx); }

private:
    JSGlobalContextRef m_ctx;
    JSObjectRef m_parse;
};

// rapidxml alone: a private copy of the text, parsed in place.
size_t rapidxmlReference() {
    const std::string& text = document();
    std::vector<char> copy(text.c_str(), text.c_str() + text.size() + 1);
    rapidxml::xml_document<char> doc;
    doc.parse<0>(copy.data());
    return doc.first_node() ? 1 : 0;
}

void BM_RapidxmlParse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rapidxmlReference());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(document().size()));
}
BENCHMARK(BM_RapidxmlParse)->Unit(benchmark::kMillisecond);

void BM_NativeDocumentParse(benchmark::State& state) {
    for (auto _ : state) {
        JSXmlDocument doc;
        doc.parse(document().c_str());
        benchmark::DoNotOptimize(doc.tree()->nodes.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(document().size()));
}
BENCHMARK(BM_NativeDocumentParse)->Unit(benchmark::kMillisecond);

void BM_DOMParserParse(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        if (f.parse() != 1) state.SkipWithError("no document");
        state.PauseTiming();
        f.collect();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(document().size()));
}
BENCHMARK(BM_DOMParserParse)->Unit(benchmark::kMillisecond);

// Both in turn in one run, so that both see the same machine load; "ratio" is the
// parser's time over rapidxml's.
void BM_DOMParserOverRapidxmlRatio(benchmark::State& state) {
    Fixture f;
    using Clock = std::chrono::steady_clock;
    Clock::duration reference{}, ours{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(rapidxmlReference());
        const auto t1 = Clock::now();
        f.parse();
        const auto t2 = Clock::now();
        reference += t1 - t0;
        ours += t2 - t1;
        f.collect();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["rapidxml_ms"] = std::chrono::duration<double, std::milli>(reference).count() / runs;
    state.counters["domparser_ms"] = std::chrono::duration<double, std::milli>(ours).count() / runs;
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(reference.count());
}
BENCHMARK(BM_DOMParserOverRapidxmlRatio)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
