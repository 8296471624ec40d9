// The resource manager's bookkeeping with resources that hold no GPU memory: the
// least-recently-used list, the running total under the limit, eviction and tear-down.
#include "render/gpu/JCResManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/JCLogicError.h"
#include "common/simpList.h"
#include "render/gpu/JCResource.h"
#include "support/LogCapture.h"

namespace OMSA_UNITY_ID {

using omsa::JCResManager;
using omsa::JCResource;
using omsa::JCResStateDispatcher;

// A resource of a given size that records what the manager did to it.
class FakeRes : public JCResource {
public:
    FakeRes(JCResManager* manager, std::string name, std::vector<std::string>* log = nullptr)
        : m_sName(std::move(name)), m_pLog(log) {
        m_pResManager = manager;
        manager->addToMap(this, m_sName.c_str());
    }
    ~FakeRes() override {
        if (m_pResManager) m_pResManager->delRes(m_sName, false);
    }
    void freeRes(bool flag) override {
        ++m_nFrees;
        if (m_pLog) m_pLog->push_back("free " + m_sName + (flag ? " true" : " false"));
    }
    int restoreRes() override {
        ++m_nRestores;
        setResSize(m_nRestoreSize);
        setState(STATE_READY);
        return 1;
    }
    // Allocates: reports the bytes and counts as used now.
    void upload(int bytes) {
        m_nRestoreSize = bytes;
        setResSize(bytes);
    }

    std::string m_sName;
    std::vector<std::string>* m_pLog;
    int m_nFrees = 0;
    int m_nRestores = 0;
    int m_nRestoreSize = 0;
};

// The names in the manager's list, least recently used first.
std::vector<std::string> order(const JCResManager& manager, const std::vector<FakeRes*>& all) {
    std::vector<std::string> names;
    // The list is private; walk it through the resources' links from any linked one.
    for (FakeRes* r : all) {
        if (!r->isLinked()) continue;
        // Find the head: step back until the sentinel (a node that is not a FakeRes of ours).
        omsa::ListNode* n = r;
        auto ours = [&](omsa::ListNode* p) {
            for (FakeRes* q : all)
                if (q == p) return true;
            return false;
        };
        while (ours(n->m_pPrev)) n = n->m_pPrev;
        for (; ours(n); n = n->m_pNext) names.push_back(static_cast<FakeRes*>(n)->m_sName);
        break;
    }
    EXPECT_EQ(static_cast<int>(names.size()), manager.getListCount());
    return names;
}

using Names = std::vector<std::string>;

TEST(JCResManager, GrowingPastTheLimitFreesTheLeastRecentlyUsedUntilAThirdIsBack) {
    JCResManager manager(3000);
    std::vector<std::string> log;
    FakeRes a(&manager, "A", &log), b(&manager, "B", &log), c(&manager, "C", &log);
    int freedCallbacks = 0;
    a.setOnFreeCB([&](JCResStateDispatcher* d) { freedCallbacks += d == &a; });
    a.upload(1000);
    b.upload(1000);
    c.upload(1000);
    EXPECT_EQ(manager.getUsedSize(), 3000u);
    EXPECT_EQ(order(manager, {&a, &b, &c}), (Names{"A", "B", "C"}));

    omsa_test::LogCapture capture;
    c.upload(1500);
    EXPECT_EQ(manager.getUsedSize(), 2500u);
    EXPECT_EQ(order(manager, {&a, &b, &c}), (Names{"B", "C"}));
    EXPECT_EQ(log, Names{"free A true"});
    EXPECT_EQ(a.getState(), JCResStateDispatcher::STATE_FREED);
    EXPECT_EQ(freedCallbacks, 1);
    EXPECT_EQ(a.getAccountedSize(), 0);
    EXPECT_EQ(a.getResSize(), 0);
    EXPECT_TRUE(capture.contains("freeRes(0):Total:3,left:2,clearedMem:1000")) << capture.text();

    // Used again: the freed resource restores itself and joins the end of the list,
    // which pushes the total past the limit once more and frees B.
    a.touch(true);
    EXPECT_EQ(a.m_nRestores, 1);
    EXPECT_EQ(order(manager, {&a, &b, &c}), (Names{"C", "A"}));
    EXPECT_EQ(manager.getUsedSize(), 2500u);
}

TEST(JCResManager, WithoutALimitNothingIsFreedAndALoneResourceIsNeverFreedForItself) {
    JCResManager unlimited(0);
    FakeRes x(&unlimited, "x"), y(&unlimited, "y");
    x.upload(1 << 30);
    y.upload(1 << 30);
    EXPECT_EQ(unlimited.getUsedSize(), 2u << 30);
    EXPECT_EQ(x.m_nFrees + y.m_nFrees, 0);

    JCResManager limited(1000);
    FakeRes lone(&limited, "lone");
    omsa_test::LogCapture capture;
    lone.upload(5000);
    EXPECT_EQ(lone.m_nFrees, 0);
    EXPECT_EQ(limited.getUsedSize(), 5000u);
    EXPECT_TRUE(capture.contains("freeRes(0):Total:1,left:1,clearedMem:0")) << capture.text();
}

TEST(JCResManager, TouchesOrderTheList) {
    JCResManager manager(0);
    FakeRes a(&manager, "A"), b(&manager, "B"), c(&manager, "C");
    const std::vector<FakeRes*> all{&a, &b, &c};
    // A resource not in the list is appended by a touch, even with nothing accounted.
    a.touch(false);
    b.touch(false);
    EXPECT_EQ(order(manager, all), (Names{"A", "B"}));
    b.touch(false);  // the same resource again: nothing moves
    EXPECT_EQ(order(manager, all), (Names{"A", "B"}));
    a.touch(false);
    c.touch(false);
    EXPECT_EQ(order(manager, all), (Names{"B", "A", "C"}));
    // Shrinking to 0 is accounted only when the resource is freed.
    c.upload(100);
    c.setResSize(0);
    EXPECT_EQ(manager.getUsedSize(), 100u);
    EXPECT_EQ(manager.freeRes(&c, true), 1);
    EXPECT_EQ(manager.getUsedSize(), 0u);
    EXPECT_EQ(c.getState(), JCResStateDispatcher::STATE_NONE);  // freeRes(r, flag) leaves the state
    EXPECT_EQ(manager.freeRes(&c, true), 0);                   // no longer in the list
    EXPECT_EQ(order(manager, all), (Names{"B", "A"}));
}

// A resource with a manager but no name, as a subclass that never calls delRes.
class BareRes : public JCResource {
public:
    explicit BareRes(JCResManager* manager) { m_pResManager = manager; }
};

TEST(JCResManager, ADeletedResourceLeavesTheListAndTheTotal) {
    JCResManager manager(0);
    auto a = std::make_unique<BareRes>(&manager);
    FakeRes b(&manager, "B");
    a->touch(false);  // linked with nothing accounted yet
    b.upload(300);
    EXPECT_EQ(manager.getListCount(), 2);
    a.reset();
    EXPECT_EQ(manager.getListCount(), 1);
    // The last one touched is gone too: a new resource, wherever it lives, is appended.
    auto c = std::make_unique<BareRes>(&manager);
    c->touch(false);
    EXPECT_EQ(manager.getListCount(), 2);
    c->setResSize(200);
    EXPECT_EQ(manager.getUsedSize(), 500u);
    c.reset();
    EXPECT_EQ(manager.getUsedSize(), 300u);
    EXPECT_EQ(manager.getListCount(), 1);
}

TEST(JCResManager, DelResFreesForgetsAndDeletes) {
    JCResManager manager(0);
    std::vector<std::string> log;
    auto* owned = new FakeRes(&manager, "owned", &log);
    owned->upload(64);
    EXPECT_EQ(manager.getRes("owned"), owned);
    EXPECT_EQ(manager.delRes("missing", true), 0);
    // Deleted by the manager: its own destructor finds the name gone.
    EXPECT_EQ(manager.delRes("owned", true), 1);
    EXPECT_EQ(log, Names{"free owned false"});
    EXPECT_EQ(manager.getUsedSize(), 0u);
    EXPECT_EQ(manager.getRes("owned"), nullptr);
}

TEST(JCResManager, FreeAllDropsEveryCopyAndDestroyAllDeletesTheObjects) {
    JCResManager manager(0);
    std::vector<std::string> log;
    auto* first = new FakeRes(&manager, "first", &log);
    first->upload(10);
    auto* second = new FakeRes(&manager, "second", &log);
    second->upload(20);
    manager.freeAll();
    EXPECT_EQ(log, (Names{"free first true", "free second true"}));
    EXPECT_EQ(manager.getUsedSize(), 0u);
    EXPECT_EQ(manager.getListCount(), 0);
    EXPECT_EQ(first->getState(), JCResStateDispatcher::STATE_FREED);
    EXPECT_EQ(first->getAccountedSize(), 0);

    // Restored after freeAll, the bytes are counted once.
    first->touch(true);
    EXPECT_EQ(manager.getUsedSize(), 10u);

    log.clear();
    // Both are deleted; their own delRes during the tear-down changes nothing.
    manager.destroyAll(true);
    EXPECT_EQ(log, (Names{"free first false"}));
    EXPECT_EQ(manager.getRes("first"), nullptr);
    EXPECT_EQ(manager.getRes("second"), nullptr);
    EXPECT_EQ(manager.getUsedSize(), 0u);
    EXPECT_EQ(manager.delRes("first", false), 0);
}

TEST(JCResManager, AFreeCallbackThatReordersTheListIsAnInternalError) {
    JCResManager manager(3000);
    FakeRes a(&manager, "A"), b(&manager, "B"), c(&manager, "C");
    a.upload(100);
    b.upload(1000);
    c.upload(1000);
    // While A is freed for C's growth, its callback touches B, so the protected C is no
    // longer last when the run reaches it.
    a.setOnFreeCB([&](JCResStateDispatcher*) { b.touch(false); });
    omsa_test::LogCapture capture;
    EXPECT_THROW(c.upload(2500), omsa::JCLogicError);
    EXPECT_TRUE(capture.contains("被保护资源不在最后一个？"));
    // What was freed left the total; the lock was given back and nothing stays protected.
    EXPECT_EQ(manager.getUsedSize(), 3500u);
    EXPECT_EQ(manager.freeRes(&b, true), 1);
    EXPECT_EQ(manager.freeRes(1), 2500);
}

TEST(simpList, CountsAndOrder) {
    omsa::simpList list;
    omsa::ListNode a, b;
    EXPECT_NE(a.m_nSerial, b.m_nSerial);
    list.push_back(&a);
    list.push_back(&b);
    list.push_back(&a);  // moves to the end
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(list.front(), &b);
    EXPECT_EQ(list.back(), &a);
    list.remove(&a);
    list.remove(&a);  // not in the list: the count stays
    EXPECT_EQ(list.size(), 1);
    EXPECT_FALSE(a.isLinked());
}

}  // namespace OMSA_UNITY_ID
