// The XML DOM from script: parsing into "_XmlDocument", "_XmlNode" and "_XmlAttr", the
// parser's result, malformed text, the nesting limit, and who frees the native nodes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "JSCTestContext.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"
#include "brenn/JSWrapper/OmsaWrap/JSDOMParser.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlAttr.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlDocument.h"
#include "brenn/JSWrapper/OmsaWrap/JSXmlNode.h"
#include "common/JCFileRes.h"
#include "common/JCMemorySurvey.h"
#include "support/LogCapture.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

// "<n><n>...</n></n>" nested depth levels.
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<n>";
    for (int i = 0; i < depth; ++i) text += "</n>";
    return text;
}

// Live native objects of a class, counted by the memory survey while a test records.
class SurveyScope {
public:
    SurveyScope() {
        JCMemorySurvey::GetInstance()->clearAllMemoryStatistics();
        JCMemorySurvey::GetInstance()->setEnable(true);
    }
    ~SurveyScope() { JCMemorySurvey::GetInstance()->setEnable(false); }
    int live(const char* className) {
        JCMemorySurvey* survey = JCMemorySurvey::GetInstance();
        survey->statisticsMemory();
        JCMemorySurvey::MemoryStatistics* stats = survey->getMemoryStatistics(className);
        return stats ? stats->count : 0;
    }
};

class XmlTest : public JSCContextTest {
protected:
    void SetUp() override {
        JSCContextTest::SetUp();
        JSXmlDocument::exportJS();
        JSXmlNode::exportJS();
        JSXmlAttr::exportJS();
        JSDOMParser::exportJS();
        eval("var parser = new _DOMParser();"
             "function parse(text) { return parser.parseFromString(text, 'text/xml'); }"
             // name=value per node, children in brackets, attributes in braces.
             "function show(node) {"
             "  var s = node.nodeName + '=' + node.nodeValue;"
             "  var attrs = node.attributes || [];"
             "  if (attrs.length) s += '{' + attrs.map(function (a) { return a.nodeName + '=' + a.nodeValue; }).join(',') + '}';"
             "  var kids = node.childNodes;"
             "  if (kids.length) s += '[' + kids.map(show).join(' ') + ']';"
             "  return s; }"
             "function showDoc(doc) { return doc.childNodes.map(show).join(' '); }");
    }

    std::string shown(const std::string& xml) { return evalString("showDoc(parse(" + quoted(xml) + "))"); }

    static std::string quoted(const std::string& text) {
        std::string out = "'";
        for (char c : text) {
            if (c == '\'' || c == '\\') out += '\\';
            if (c == '\n') {
                out += "\\n";
                continue;
            }
            out += c;
        }
        return out + "'";
    }
};

TEST_F(XmlTest, MirrorsElementsTextAttributesAndValues) {
    EXPECT_EQ(shown("<a x=\"1\">hi<b/>there</a>"), "a=hi{x=1}[#cdata-section=hi b= #cdata-section=there]");
    EXPECT_EQ(evalString("var a = parse('<a x=\"1\">hi</a>').childNodes[0]; a.textContent + '|' + "
                         "a.attributes[0].textContent + '|' + a.attributes[0].nodeName"),
              "hi|1|x");
}

TEST_F(XmlTest, WhatTheDefaultParseKeepsAndDrops) {
    struct Case {
        const char* name;
        const char* xml;
        const char* shown;
    } cases[] = {
        {"only the first top-level element", "<a/><b/>", "a="},
        {"CDATA", "<a><![CDATA[<x> & y]]></a>", "a=[#cdata-section=<x> & y]"},
        {"entities", "<a t='&lt;&amp;&#65;&#x42;&quot;'>&gt;&apos;&#20013;</a>", "a=>'中{t=<&AB\"}[#cdata-section=>'中]"},
        {"declaration, comment, instruction and document type",
         "<?xml version='1.0'?><!DOCTYPE a [<!ELEMENT a ANY>]><!-- c --><a><?pi x?><!-- <b> --></a>", "a="},
        {"byte-order mark", "\xEF\xBB\xBF<a/>", "a="},
        {"whitespace between tags is dropped", "<a> <b/>\n</a>", "a=[b=]"},
        {"text keeps its whitespace", "<a> x <b/></a>", "a= x [#cdata-section= x  b=]"},
        {"attributes in order", "<a z='1' y=\"2\" x='3'/>", "a={z=1,y=2,x=3}"},
        {"unmatched closing names pass", "<a><b></c></a>", "a=[b=]"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.xml), c.shown) << c.name;
}

TEST_F(XmlTest, ListsAreMadeOnceAndReadAgainAsTheSameArrays) {
    EXPECT_TRUE(evalBool("var d = parse('<a x=\"1\"><b/></a>'); var a = d.childNodes[0];"
                         "d.childNodes === d.childNodes && a.childNodes === a.childNodes &&"
                         "a.attributes === a.attributes && a.childNodes[0] === a.childNodes[0]"));
}

TEST_F(XmlTest, TheParserHandsOutItsLatestDocument) {
    EXPECT_TRUE(evalBool("new _DOMParser().getResult() === null"));
    EXPECT_TRUE(evalBool("var d1 = parse('<a/>'); parser.getResult() === d1"));
    EXPECT_TRUE(evalBool("var d2 = parse('<b/>'); parser.getResult() === d2 && d1 !== d2 &&"
                         "d1.childNodes[0].nodeName === 'a'"));
    // The parser keeps its document alive when the script lets go of it.
    eval("d1 = d2 = null; parse('<kept/>');");
    collectGarbage();
    EXPECT_EQ(evalString("parser.getResult().childNodes[0].nodeName"), "kept");
}

// The answers of a load reach the parser through the file resource's callbacks: bytes
// are parsed and end in onload, a resource without bytes in onerror(-1), an error in
// onerror(code); a parser whose token has gone hears nothing.
TEST_F(XmlTest, LoadAnswersParseTheBytesOrReportTheCode) {
    eval("var lp = new _DOMParser(); var got = [];"
         "lp.onload = function () { got.push('load:' + showDoc(this.getResult())); };"
         "lp.onerror = function (code) { got.push('error:' + code); };");
    auto* parser = __TransferToCpp<JSDOMParser*>::ToCpp(eval("lp"));
    ASSERT_NE(parser, nullptr);
    auto token = std::make_shared<int>(1);
    JCFileRes res(nullptr, nullptr);
    JSDOM_onDownloadOK(parser, &res, token);
    const char bytes[] = "<a x='1'>b</a>";
    res.m_spData.reset(new char[sizeof bytes - 1]);
    std::memcpy(res.m_spData.get(), bytes, sizeof bytes - 1);
    res.m_nLen = sizeof bytes - 1;
    JSDOM_onDownloadOK(parser, &res, token);
    JSDOM_onDownloadError(parser, &res, 28, token);
    EXPECT_EQ(evalString("got.join('|')"), "error:-1|load:a=b{x=1}[#cdata-section=b]|error:28");

    const std::weak_ptr<int> gone = std::make_shared<int>(1);
    JSDOM_onDownloadOK(parser, &res, gone);
    JSDOM_onDownloadError(parser, &res, 7, gone);
    EXPECT_EQ(evalString("String(got.length)"), "3");
}

TEST_F(XmlTest, ScriptMadeObjectsAreEmpty) {
    EXPECT_EQ(evalString("var n = new _XmlNode(); n.nodeName + '|' + n.nodeValue + '|' + n.childNodes.length + '|' +"
                         "n.attributes.length + '|' + new _XmlDocument().childNodes.length + '|' +"
                         "new _XmlAttr().nodeName"),
              "#cdata-section||0|0|0|");
}

// Malformed text logs its start and leaves the top-level elements completed before the
// fault: usually none.
TEST_F(XmlTest, MalformedTextIsLoggedAndKeepsWhatWasComplete) {
    struct Case {
        const char* name;
        std::string xml;
        const char* shown;
    } cases[] = {
        {"unclosed tag inside the root", "<a><b></a>", ""},
        {"no root", "just text", ""},
        {"end of text in a tag", "<a", ""},
        {"end of text in contents", "<a>text", ""},
        {"unquoted attribute", "<a x=1/>", ""},
        {"attribute without value", "<a x/>", ""},
        {"closing tag first", "</a>", ""},
        {"text after the root", "<a/>tail", "a="},
        {"unterminated comment", "<a/><!-- c", "a="},
        {"unterminated CDATA", "<a><![CDATA[x</a>", ""},
        {"unterminated numeric entity", "<a>&#65</a>", ""},
        {"nesting beyond the limit", nested(JSXmlDocument::kMaxDepth + 1), ""},
        {"a complete root before a deep one", "<first/>" + nested(JSXmlDocument::kMaxDepth + 5), "first="},
    };
    for (const Case& c : cases) {
        omsa_test::LogCapture log;
        EXPECT_EQ(shown(c.xml), c.shown) << c.name;
        EXPECT_TRUE(log.contains("JSXmlDocument::parse error:")) << c.name << "\n" << log.text();
    }
}

// A document from a server may carry tokens: the error line names the parser's fault,
// where it is and the text's length, and echoes none of the text.
TEST_F(XmlTest, TheErrorLineShowsTheFaultAndLengthButNoText) {
    const std::string text = "<a token=\"SECRET\">" + std::string(10000, 'x');
    omsa_test::LogCapture log;
    JSXmlDocument doc;
    doc.parse(text.c_str());
    const std::string line = log.text();
    EXPECT_NE(line.find("JSXmlDocument::parse error:"), std::string::npos) << line;
    EXPECT_NE(line.find("of " + std::to_string(text.size())), std::string::npos) << line;
    EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    EXPECT_EQ(line.find("xxx"), std::string::npos) << line;
}

TEST_F(XmlTest, NestingUpToTheLimitParses) {
    omsa_test::LogCapture log;
    EXPECT_EQ(evalString("var node = parse(" + quoted(nested(JSXmlDocument::kMaxDepth)) +
                         "); var depth = 0; while (node.childNodes.length) { node = node.childNodes[0]; depth++; }"
                         "String(depth)"),
              std::to_string(JSXmlDocument::kMaxDepth));
    EXPECT_FALSE(log.contains("parse error"));
}

// The depth scan reads markup as rapidxml does: brackets inside quotes, comments, CDATA,
// instructions and document types open nothing.
TEST(XmlDepthScan, FindsTheTagThatOpensOneLevelTooMany) {
    struct Case {
        const char* text;
        int maxDepth;
        size_t offset;  // npos: the whole text
    } cases[] = {
        {"<a><b><c/></b></a>", 2, std::string::npos},
        {"<a><b><c></c></b></a>", 2, 6},
        {"<a t='<b><c>'><!-- <b><c> --><![CDATA[<b><c>]]><?p <b><c> ?><b></b></a>", 1, 60},
        {"<!DOCTYPE a [<!ENTITY x '<b>'>]><a><b/></a>", 1, std::string::npos},
        {"<a></a><b><c></c></b>", 1, 10},
        {"<a>text > <b>more</b></a>", 1, 10},
        {"\xEF\xBB\xBF<a><b></b></a>", 1, 6},
        {"<a x='unterminated><b><c>", 1, std::string::npos},
        {"", 1, std::string::npos},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        const size_t expected = c.offset == std::string::npos ? text.size() : c.offset;
        EXPECT_EQ(xmlDepthLimitOffset(text.c_str(), c.maxDepth), expected) << c.text;
    }
}

// A parse copies the whole tree; script objects are made only for what the script
// reaches, and each is freed once. The tree outlives its document while a node of it
// is held.
TEST_F(XmlTest, ScriptObjectsAreMadeForWhatTheScriptReachesAndFreedOnce) {
    SurveyScope survey;
    {
        JSXmlDocument doc;
        doc.parse("<a x='1'><b y='2'><c/></b>text</a>");
        ASSERT_NE(doc.tree(), nullptr);
        EXPECT_EQ(doc.tree()->nodes.size(), 5u);  // the document, a, b, c and the text
        EXPECT_EQ(doc.tree()->attributes.size(), 2u);
        EXPECT_EQ(survey.live("XmlNode"), 1);  // the document alone has a native object
        EXPECT_EQ(survey.live("XmlAttr"), 0);
    }
    EXPECT_EQ(survey.live("XmlNode"), 0);

    // The script reaches a, then b and the text, and b's attribute; the parser parses
    // again; a second parser has a document of its own.
    eval("var d = parse(\"<a x='1'><b y='2'><c/></b>text</a>\"); var b = d.childNodes[0].childNodes[0];"
         "var y = b.attributes[0]; var other = new _DOMParser(); other.parseFromString('<q><r/></q>', 'text/xml');"
         "parse('<z/>'); d = null;");
    EXPECT_EQ(survey.live("XmlNode"), 6);  // three documents, a, b and the text
    EXPECT_EQ(survey.live("XmlAttr"), 1);
    collectGarbage();
    EXPECT_EQ(evalString("b.childNodes[0].nodeName + '|' + y.nodeValue"), "c|2");
    // Releasing the context finalises every script object.
    JSCContextTest::TearDown();
    EXPECT_EQ(survey.live("XmlNode"), 0);
    EXPECT_EQ(survey.live("XmlAttr"), 0);
    EXPECT_EQ(survey.live("DOMParser"), 0);
    JSCContextTest::SetUp();
}

TEST_F(XmlTest, TextConvertsFromScriptStringsWhole) {
    // Characters of every UTF-8 length, a pair of surrogates and lone ones.
    EXPECT_EQ(evalString("var t = parse('<a v=\"\\u00e9\\u4e2d\\ud83d\\ude00\">x\\ud800y\\udc00</a>').childNodes[0];"
                         "t.attributes[0].nodeValue + '|' + t.nodeValue"),
              "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80|x\xEF\xBF\xBDy\xEF\xBF\xBD");
    EXPECT_EQ(evalString("showDoc(parser.parseFromString(42, 'text/xml')) + '|' + showDoc(parse({toString: function () {"
                         "return '<o/>'; }}))"),
              "|o=");
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
