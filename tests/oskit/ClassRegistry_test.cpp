// Classes reached by name: only registered classes exist, selectors carry their argument
// count in their colons, subclasses inherit methods and are kinds of their superclasses,
// and a message with the wrong number of arguments is not sent.
#include "oskit/ClassRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <nlohmann/json.hpp>

namespace OMSA_UNITY_ID {

using oskit::ClassRegistry;
using oskit::Object;
using oskit::Value;

// The object both factories in the fixture make. The "note:" handler casts to it unchecked, so a
// class that inherits "note:" must create a Counter.
class Counter : public Object {
public:
    std::vector<std::string> calls;
};

class ClassRegistryTest : public testing::Test {
protected:
    // Methods are registered on Base alone, so a call that succeeds on Derived has come through
    // the superclass link. Plain has neither a superclass nor a factory, which makes it the case
    // for failed lookups and failed allocation.
    void SetUp() override {
        reg.registerClass("Base", "", [] { return std::make_unique<Counter>(); });
        reg.registerClass("Derived", "Base", [] { return std::make_unique<Counter>(); });
        reg.registerClass("Plain");
        reg.addClassMethod("Base", "version", [this](const ClassRegistry::Args&) { log.push_back("version"); });
        reg.addClassMethod("Base", "pay:role:", [this](const ClassRegistry::Args& a) {
            // The arguments are indexed without a check, which relies on the registry refusing a
            // wrong count first. dump() writes JSON text, so the string a is logged with its
            // quotes and 7 without.
            log.push_back("pay " + a[0].dump() + " " + a[1].dump());
        });
        reg.addInstanceMethod("Base", "note:", [](Object& self, const ClassRegistry::Args& a) {
            static_cast<Counter&>(self).calls.push_back(a[0].get<std::string>());
        });
    }

    ClassRegistry reg;
    std::vector<std::string> log;
};

TEST(ClassRegistry, ArgumentCountIsTheNumberOfColons) {
    EXPECT_EQ(ClassRegistry::argumentCountOf("version"), 0);
    EXPECT_EQ(ClassRegistry::argumentCountOf("pay:"), 1);
    EXPECT_EQ(ClassRegistry::argumentCountOf("pay:role:"), 2);
}

TEST_F(ClassRegistryTest, ClassMethodsAreFoundByNameAndThroughTheSuperclass) {
    EXPECT_TRUE(reg.hasClass("Derived"));
    EXPECT_FALSE(reg.hasClass("NSObject"));
    ASSERT_TRUE(reg.classNamed("Derived"));
    EXPECT_EQ(reg.classNamed("Derived")->name(), "Derived");
    EXPECT_FALSE(reg.classNamed("NSObject"));
    EXPECT_EQ(reg.classMethodArgumentCount("Derived", "pay:role:"), 2);
    EXPECT_EQ(reg.classMethodArgumentCount("Plain", "pay:role:"), -1);
    EXPECT_EQ(reg.classMethodArgumentCount("Base", "note:"), -1);  // an instance method
    EXPECT_EQ(reg.classMethodArgumentCount("Nowhere", "version"), -1);

    EXPECT_TRUE(reg.invokeClassMethod("Derived", "pay:role:", {Value("a"), Value(7)}));
    EXPECT_TRUE(reg.invokeClassMethod("Base", "version", {}));
    EXPECT_EQ(log, (std::vector<std::string>{"pay \"a\" 7", "version"}));
}

TEST_F(ClassRegistryTest, AWrongArgumentCountOrUnknownMethodSendsNothing) {
    // One argument against two colons, then one against none: both are refused before the handler
    // runs, so the log stays empty.
    EXPECT_FALSE(reg.invokeClassMethod("Base", "pay:role:", {Value("a")}));
    EXPECT_FALSE(reg.invokeClassMethod("Base", "version", {Value(1)}));
    EXPECT_FALSE(reg.invokeClassMethod("Base", "missing", {}));
    EXPECT_FALSE(reg.invokeClassMethod("Nowhere", "version", {}));
    EXPECT_TRUE(log.empty());
}

TEST_F(ClassRegistryTest, InstancesKnowTheirClassAndItsKinds) {
    auto obj = reg.allocInit("Derived");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->className(), "Derived");
    EXPECT_TRUE(reg.isKindOfClass(*obj, "Derived"));
    EXPECT_TRUE(reg.isKindOfClass(*obj, "Base"));
    EXPECT_FALSE(reg.isKindOfClass(*obj, "Plain"));
    EXPECT_EQ(reg.instanceMethodArgumentCount("Derived", "note:"), 1);
    EXPECT_TRUE(reg.invokeInstanceMethod(*obj, "note:", {Value("hi")}));
    // With no argument the handler would read a[0] of an empty list; the refusal keeps calls at
    // the single "hi".
    EXPECT_FALSE(reg.invokeInstanceMethod(*obj, "note:", {}));
    EXPECT_EQ(static_cast<Counter&>(*obj).calls, std::vector<std::string>{"hi"});

    // No initialiser, or no class: no instance.
    EXPECT_FALSE(reg.allocInit("Plain"));
    EXPECT_FALSE(reg.allocInit("Nowhere"));
}

TEST_F(ClassRegistryTest, ASuperclassLoopEndsTheLookup) {
    // A and B name each other as superclass and neither has "version", so a walk that followed the
    // links without a bound would not return.
    reg.registerClass("A", "B");
    reg.registerClass("B", "A");
    EXPECT_EQ(reg.classMethodArgumentCount("A", "version"), -1);
    // Derived stays registered while its superclass name no longer resolves; the lookup then ends
    // with -1 as for an unknown method.
    reg.unregisterClass("Base");
    EXPECT_EQ(reg.classMethodArgumentCount("Derived", "version"), -1);
}

}  // namespace OMSA_UNITY_ID
