// The class binding template: registration, dispatch, errors, wrappers and their end.
#include "brenn/JSWrapper/JSInterface/JSC/JSCProxyClass.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "JSCTestContext.h"
#include "brenn/JSWrapper/JSInterface/JSC/JSObjNode.h"
#include "brenn/JSWrapper/JSInterface/JSC/JsObjBase.h"
#include "common/util/JCBKDRHash.h"
#include "support/LogCapture.h"

namespace omsa::test {
namespace OMSA_UNITY_ID {

int g_widgetsMade;
int g_widgetsDeleted;
int g_gadgetPokes;

class Named {
public:
    virtual ~Named() = default;
    const char* baseName() { return "base member"; }
};

// A bound class; Named comes second so that its members sit at an offset from the
// object's start.
class Widget : public JsObjBase, public JSObjNode, public Named {
public:
    Widget() { ++g_widgetsMade; }
    ~Widget() override { ++g_widgetsDeleted; }

    int over1(int) { return 1; }
    int over3(int, int, int) { return 3; }
    int sum12(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j, int k, int l) {
        return a + b + c + d + e + f + g + h + i + j + k + l;
    }
    std::string join(int n, const char* s) { return std::to_string(n) + ":" + (s ? s : "<null>"); }
    std::string twoTexts(const char* a, const char* b) { return std::string(a ? a : "<null>") + "|" + (b ? b : "<null>"); }
    const char* echo(const char* s) { return s; }
    JSValueRef self() { return getJsThis(); }
    bool isWidget(Widget* w) { return w != nullptr && w->m_nValue == m_nValue; }
    int getValue() const { return m_nValue; }
    void setValue(int v) { m_nValue = v; }
    int getFixed() { return 99; }
    // What a native call does when an allocation fails.
    int exhaust() { throw std::bad_alloc(); }
    int getExhausted() { throw std::bad_alloc(); }

    int m_nValue = 0;
};

class Gadget : public JsObjBase {
public:
    void poke() { ++g_gadgetPokes; }
};

class Singleton : public JsObjBase {
public:
    int answer() { return 42; }
};

// Constructors of one and two strings, constant properties, no default constructor.
class Document : public JsObjBase {
public:
    explicit Document(const char* name) : m_sText(std::string("one:") + (name ? name : "<null>")) {}
    Document(const char* name, const char* type) : m_sText(std::string("two:") + name + "," + type) {}
    std::string text() { return m_sText; }

    std::string m_sText;
};

void exportWidget() {
    JSCClass<Widget>* binding = JSCClass<Widget>::getInstance();
    binding->addMethod("over", &Widget::over1);
    binding->addMethod("over", &Widget::over3);
    binding->addMethod("sum12", &Widget::sum12);
    binding->addMethod("join", &Widget::join);
    binding->addMethod("twoTexts", &Widget::twoTexts);
    binding->addMethod("echo", &Widget::echo);
    binding->addMethod("self", &Widget::self);
    binding->addMethod("isWidget", &Widget::isWidget);
    binding->addMethod("baseName", &Widget::baseName);
    binding->addProperty("value", &Widget::getValue, &Widget::setValue);
    binding->addProperty("fixed", &Widget::getFixed, nullptr);
    binding->addMethod("exhaust", &Widget::exhaust);
    binding->addProperty("exhausted", &Widget::getExhausted, nullptr);
    binding->m_bIsGlobal = false;
    binding->finishImpl("Widget");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<Widget>::reset);
}

void exportGadget() {
    JSCClass<Gadget>* binding = JSCClass<Gadget>::getInstance();
    binding->addMethod("poke", &Gadget::poke);
    binding->m_bIsGlobal = false;
    binding->finishImpl("Gadget");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<Gadget>::reset);
}

void exportSingleton(Singleton* instance) {
    JSCClass<Singleton>* binding = JSCClass<Singleton>::getInstance();
    binding->addMethod("answer", &Singleton::answer);
    binding->finishToGlobal("single", instance);
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<Singleton>::reset);
}

void exportDocument() {
    JSCClass<Document>* binding = JSCClass<Document>::getInstance();
    binding->addMethod("text", &Document::text);
    binding->addFixedProperty("EMPTY", 0);
    binding->addFixedProperty("LOADING", 1);
    binding->addFixedProperty("DONE", 2);
    binding->getConstructors().add(new JSCConstructor1<Document, const char*>());
    binding->getConstructors().add(new JSCConstructor2<Document, const char*, const char*>());
    binding->m_bIsGlobal = false;
    binding->finishImpl("Document");
    JSClassMgr::GetThreadInstance().push_back(&JSCClass<Document>::reset);
}

class Bindings : public JSCContextTest {
protected:
    void SetUp() override {
        JSCContextTest::SetUp();
        g_widgetsMade = g_widgetsDeleted = g_gadgetPokes = 0;
        exportAll();
        eval("var w = new Widget(), w2 = new Widget(), g = new Gadget();");
    }
    void exportAll() {
        exportWidget();
        exportGadget();
        exportSingleton(new Singleton());
        exportDocument();
    }
};

TEST_F(Bindings, OverloadsAreChosenByArgumentCount) {
    const struct {
        const char* call;
        const char* result;
    } cases[] = {
        {"w.over(1)", "1"},
        {"w.over(1, 2)", "1"},
        {"w.over(1, 2, 3)", "3"},
        {"w.over(1, 2, 3, 4, 5)", "3"},
        {"w.sum12(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 100, 100, 100, 100, 100, 100, 100, 100)", "78"},
        {"w.join(5, 'x', 'ignored')", "5:x"},
        {"w.baseName()", "base member"},
        {"single.answer()", "42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(evalString(c.call), c.result);
    }
    // Too few arguments: an Error that names the call and its counts, thrown at the
    // caller's line.
    const std::string prefix = std::string("Error: ") + jscerr::kNoOverload + ": ";
    EXPECT_EQ(thrownBy("w.over()"), prefix + "Widget.over takes 1 or 3 arguments, not 0");
    EXPECT_EQ(thrownBy("w.sum12(1, 2, 3)"), prefix + "Widget.sum12 takes 12 arguments, not 3");
    EXPECT_EQ(evalString("var e;\ntry {\n    w.over();\n} catch (x) { e = x; }\n(e instanceof Error) + ':' + e.line"),
              "true:3");
}

TEST_F(Bindings, PropertiesReadThroughGettersAndWriteThroughSetters) {
    eval("w.value = 17;");
    EXPECT_EQ(evalNumber("w.value"), 17);  // a const getter reads like any other
    EXPECT_EQ(evalNumber("w2.value"), 0);
    eval("w.value = '23px';");
    EXPECT_EQ(evalNumber("w.value"), 0);
    EXPECT_EQ(evalNumber("w.fixed"), 99);
    // Read-only even in non-strict code.
    EXPECT_EQ(thrownBy("w.fixed = 1"), jscerr::kSetReadOnly);
    EXPECT_EQ(evalNumber("w.fixed"), 99);
    EXPECT_TRUE(evalBool("'value' in w && 'over' in w && !('nothing' in w)"));
    // Names that are not registered are ordinary properties of the one instance.
    eval("w.extra = 7;");
    EXPECT_EQ(evalNumber("w.extra"), 7);
    EXPECT_TRUE(evalBool("w2.extra === undefined"));
}

// An allocation that fails in native code never unwinds through the script engine: the
// call throws "out of memory" with one log line naming the member, and the script goes on.
TEST_F(Bindings, FailedAllocationsBecomeScriptErrors) {
    const struct {
        const char* call;
        const char* member;
    } cases[] = {{"w.exhaust()", "exhaust"}, {"w.exhausted", "exhausted"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        omsa_test::LogCapture log;
        EXPECT_EQ(thrownBy(c.call), "out of memory");
        EXPECT_TRUE(log.contains(std::string(c.member) + ": out of memory; the call throws an error")) << log.text();
    }
    EXPECT_EQ(evalString("w.over(1)"), "1");
}

TEST_F(Bindings, AssignedFunctionOverridesAMethodForTheWholeClass) {
    eval("var original = w.join; w.join = function(n) { return 'script ' + n + ' ' + (this === w2); };");
    EXPECT_EQ(evalString("w2.join(4, 'x')"), "script 4 true");
    EXPECT_TRUE(evalBool("w.join === original && w2.join === original"));
    // An exception in the override does not reach the caller.
    eval("w.join = function() { throw 'inside override'; };");
    EXPECT_TRUE(evalBool("w.join(1, 'a') === undefined"));
    EXPECT_EQ(thrownBy("w.join = 5"), jscerr::kSetFunction);

    // A new context after the reset: the override is gone.
    JSClassMgr::resetAllRegisteredClasses();
    exportAll();
    EXPECT_EQ(evalString("new Widget().join(1, 'a')"), "1:a");
}

TEST_F(Bindings, ClassObjectsAndGlobalsRefuseWhatTheyCannotDo) {
    const struct {
        const char* script;
        const char* thrown;
    } cases[] = {
        {"Widget.value", jscerr::kNotGlobal},
        {"Widget.over", jscerr::kNotGlobal},
        {"Widget.value = 1", jscerr::kNotGlobal},
        {"Widget.anything = 1", jscerr::kNotGlobal},
        {"new single()", jscerr::kNewGlobal},
        {"var f = w.over; f(1)", jscerr::kThisIsNull},
        {"w.over.call({}, 1)", jscerr::kThisIsNull},
        {"w.over.call(Widget, 1)", jscerr::kThisIsNull},
        {"Function.prototype.call.call(w, w2)", jscerr::kNoSuchFunction},
        {"Function.prototype.call.call(Widget, w2)", jscerr::kNoSuchFunction},
        {"w[''] = 1", jscerr::kSetNameNull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(thrownBy(c.script), c.thrown);
    }
    EXPECT_TRUE(evalBool("Widget.nothing === undefined"));
}

// A method taken from one class and called with a wrapper of another, or with the
// class's prototype (which carries private data of the engine's own), must not reach
// the native member.
TEST_F(Bindings, MethodRefusesAThisOfAnotherClass) {
    eval("w.value = 5;");
    EXPECT_EQ(thrownBy("g.poke.call(w)"), jscerr::kThisOfOtherClass);
    EXPECT_EQ(thrownBy("w.join.call(g, 1, 'a')"), jscerr::kThisOfOtherClass);
    EXPECT_EQ(thrownBy("w.join.apply(single, [1, 'a'])"), jscerr::kThisOfOtherClass);
    EXPECT_EQ(thrownBy("w.join.call(Object.getPrototypeOf(w), 1, 'a')"), jscerr::kThisOfOtherClass);
    EXPECT_EQ(g_gadgetPokes, 0);
    eval("g.poke()");
    EXPECT_EQ(g_gadgetPokes, 1);
    EXPECT_EQ(evalNumber("w.value"), 5);

    // The same holds for native parameters of a class type.
    EXPECT_TRUE(evalBool("w.isWidget(w)"));
    EXPECT_FALSE(evalBool("w.isWidget(g)"));
    EXPECT_FALSE(evalBool("w.isWidget(Widget)"));
    EXPECT_FALSE(evalBool("w.isWidget({__cppclstypeid: w.__cppclstypeid})"));
    EXPECT_FALSE(evalBool("w.isWidget(null)"));
}

TEST_F(Bindings, NewMakesInstancesThroughTheFittingConstructor) {
    const struct {
        const char* script;
        const char* text;
    } cases[] = {
        {"new Document('a').text()", "one:a"},
        {"new Document('a', 'b').text()", "two:a,b"},
        {"new Document('a', 'b', 'c').text()", "two:a,b"},
        {"new (new Document('x'))('y').text()", "one:y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(evalString(c.script), c.text);
    }
    // No constructor takes so few arguments and the class has no default one.
    EXPECT_EQ(thrownBy("new Document()"),
              std::string("Error: ") + jscerr::kNoConstructor + ": new Document takes 1 or 2 arguments, not 0");
    // Without constructor callbacks the default constructor serves; a wrapped instance
    // makes fresh instances too.
    EXPECT_TRUE(evalBool("var w3 = new w(); w3 instanceof Widget && w3 !== w"));
    EXPECT_EQ(g_widgetsMade, 3);
}

TEST_F(Bindings, WrappersCarryTheirClassIdAndConstants) {
    int id = static_cast<int>(JCBKDRHash::hashStr(reinterpret_cast<const unsigned char*>(typeid(Widget).name())) &
                              0x7FFFFFFF);
    EXPECT_EQ(JSCClass<Widget>::getInstance()->getClassID(), id);
    EXPECT_EQ(evalNumber("w.__cppclstypeid"), id);
    eval("w.__cppclstypeid = 1; delete w.__cppclstypeid;");
    EXPECT_EQ(evalNumber("w.__cppclstypeid"), id);
    // Only the tag is listed; registered members are not.
    EXPECT_EQ(evalString("JSON.stringify(Object.keys(w))"), "[\"__cppclstypeid\"]");

    EXPECT_EQ(evalString("var d = new Document('n'); JSON.stringify(Object.keys(d))"),
              "[\"__cppclstypeid\",\"EMPTY\",\"LOADING\",\"DONE\"]");
    eval("d.DONE = 7;");
    EXPECT_EQ(evalNumber("d.DONE"), 2);
    EXPECT_TRUE(evalBool("Document.DONE === undefined"));

    const struct {
        const char* script;
        bool result;
    } instanceOf[] = {
        {"w instanceof Widget", true},
        {"g instanceof Widget", false},
        {"w instanceof Gadget", false},
        {"5 instanceof Widget", false},
        {"'w' instanceof Widget", false},
        {"({}) instanceof Widget", false},
        {"({__cppclstypeid: w.__cppclstypeid}) instanceof Widget", true},
    };
    for (const auto& c : instanceOf) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(evalBool(c.script), c.result);
    }
    EXPECT_TRUE(__CheckClassType::IsTypeOf<Widget>(eval("w")));
    EXPECT_FALSE(__CheckClassType::IsTypeOf<Widget>(eval("g")));
    EXPECT_FALSE(__CheckClassType::IsTypeOf<Widget>(nullptr));
}

TEST_F(Bindings, NativeCodeWrapsItsObjects) {
    auto* made = new Widget();
    made->m_nValue = 31;
    JSObjectRef wrapper = JSCClass<Widget>::getInstance()->transferObjPtrToJS(made);
    EXPECT_EQ(made->getJsThis(), wrapper);
    EXPECT_TRUE(made->isWeakJsThis());
    JSStringHolder name("made");
    JSObjectSetProperty(m_ctx, JSContextGetGlobalObject(m_ctx), name.get(), wrapper, 0, nullptr);
    EXPECT_TRUE(evalBool("made.value === 31 && made.self() === made && made instanceof Widget"));

    std::vector<Widget*> list = {new Widget(), new Widget()};
    list[1]->m_nValue = 2;
    JSObjectSetProperty(m_ctx, JSContextGetGlobalObject(m_ctx), name.get(), __JsArray<Widget>::ToJsArray(list), 0, nullptr);
    EXPECT_EQ(evalString("made.map(function(x) { return x.value; }).join()"), "0,2");
}

TEST_F(Bindings, CollectedWrappersDeleteTheirObjectsOnce) {
    eval("(function() { for (var i = 0; i < 200; ++i) new Widget().value = i; })()");
    EXPECT_EQ(g_widgetsMade, 202);
    collectGarbage();
    // Conservative stack scanning may keep a few alive; most are gone.
    EXPECT_GT(g_widgetsDeleted, 150);
    EXPECT_TRUE(evalBool("w.value === 0 && w2.value === 0"));  // still referenced: alive
    // Releasing the context finalises the rest, each exactly once (the class objects
    // delete nothing).
    TearDown();
    EXPECT_EQ(g_widgetsDeleted, 202);
    SetUp();
}

// A string argument whose conversion runs script that calls native code again (a method
// and a property read, each converting strings of their own) must not disturb the
// buffers that hold the outer call's earlier arguments.
TEST_F(Bindings, NestedCallsDuringConversionKeepEarlierStringArguments) {
    eval("w.value = 8;");
    EXPECT_EQ(evalString("w.twoTexts('first', {toString() { return w.echo('nested text') + w.value + 'second'; }})"),
              "first|nested text8second");
    EXPECT_EQ(JsStrBuff::curIdx, 0);
}

TEST_F(Bindings, ResetEmptiesTheBindingForTheNextContext) {
    JSCClass<Widget>* binding = JSCClass<Widget>::getInstance();
    EXPECT_NE(binding->getJSClass(), nullptr);
    JSClassMgr::resetAllRegisteredClasses();
    EXPECT_EQ(binding->getJSClass(), nullptr);
    EXPECT_FALSE(binding->m_bIsGlobal);
    EXPECT_TRUE(JSClassMgr::GetThreadInstance().empty());
    // Existing wrappers stay untouched; the class can be exported again.
    exportAll();
    EXPECT_EQ(evalString("new Widget().join(2, 'b')"), "2:b");
    EXPECT_EQ(JSClassMgr::GetThreadInstance().size(), 4u);
}

// Registration mistakes come from native code, never from scripts: they stop the process.
using BindingsDeathTest = Bindings;

TEST_F(BindingsDeathTest, RegistrationErrorsStopTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(JSCClass<Widget>::getInstance()->addProperty("value", &Widget::getValue, nullptr),
                 "JSCClass::addProperty name is dumplicate value");
    EXPECT_DEATH(JSCClass<Widget>::getInstance()->addProperty("", &Widget::getValue, nullptr), "!name.empty");
    EXPECT_DEATH(JSCClass<Widget>::getInstance()->addMethod("value", &Widget::getFixed), "m_iType == CallbackType_Function");
    EXPECT_DEATH(JSCClass<Widget>::getInstance()->addMethod("over", &Widget::over1), "m_funcs");
    EXPECT_DEATH(JSCClass<Widget>::getInstance()->addFixedProperty("", 1), "!name.empty");
    EXPECT_DEATH(JSCClass<Widget>::getInstance()->finishToGlobal("x", nullptr), "pIns != nullptr");
    EXPECT_DEATH(JSCClass<Singleton>::getInstance()->transferObjPtrToJS(new Singleton()), "!m_bIsGlobal");
}

}  // namespace OMSA_UNITY_ID
}  // namespace omsa::test
