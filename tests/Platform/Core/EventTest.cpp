/*
 * Checks when Event handlers run and when they stop. Add returns an EventSubscription that owns
 * the handler's registration: resetting or destroying it removes the handler, and moving it hands
 * the registration on. Handlers may change the list while a raise is under way, and a subscription
 * may outlive its event.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/Event.h"
#include "Support/LogCapture.h"

using namespace Platform;

TEST(Event, RaiseWithNoHandlerDoesNothing) {
    Event<int> event;
    event.Raise(1);
    EXPECT_EQ(event.HandlerCount(), 0u);
}

TEST(Event, HandlersMayBeAddedAndRemovedDuringARaise) {
    Event<int> event;
    std::vector<std::string> calls;
    // Declared ahead of the first handler, which captures both by reference and changes them in
    // the middle of the raise.
    EventSubscription second;
    EventSubscription added;
    EventSubscription first = event.Add([&](int v) {
        calls.push_back("first" + std::to_string(v));
        second.Reset();  // removed before it would run
        added = event.Add([&](int w) { calls.push_back("added" + std::to_string(w)); });
    });
    second = event.Add([&](int) { calls.push_back("second"); });
    // The first handler removes the second before its turn and adds a new one, which has to wait
    // for the next raise. So raise 1 gives just "first1", and raise 2, with the first handler
    // gone, gives "added2".
    event.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1"}));
    calls.clear();
    first.Reset();
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"added2"}));
}

TEST(Event, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    LogCapture log;
    Event<> event;
    int ran = 0;
    auto a = event.Add([] { throw std::runtime_error("boom"); });
    auto b = event.Add([&] { ++ran; });
    event.Raise();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains(LogType::Exception, "boom"));
}

TEST(Event, HandlersRunInTheOrderAddedUntilTheirSubscriptionEnds) {
    Event<int> event;
    std::vector<std::string> calls;
    EventSubscription a = event.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    // Yields a plain id with no owner, so this handler lasts until Remove is called with that id.
    const std::uint64_t forever = event.AddForever([&](int v) { calls.push_back("forever" + std::to_string(v)); });
    auto b = std::make_unique<EventSubscription>(event.Add([&](int v) { calls.push_back("b" + std::to_string(v)); }));
    event.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "forever1", "b1"}));

    calls.clear();
    b.reset();  // a destroyed subscription takes its handler with it
    EventSubscription moved = std::move(a);  // a moved one keeps it
    EXPECT_TRUE(moved.Active());
    event.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "forever2"}));

    calls.clear();
    event.Remove(forever);
    event.Raise(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a3"}));
    EXPECT_EQ(event.HandlerCount(), 1u);
}

TEST(Event, ASubscriptionThatOutlivesItsEventGoesInactiveAndResetsHarmlessly) {
    EventSubscription subscription;
    {
        Event<> event;
        subscription = event.Add([] {});
        EXPECT_TRUE(subscription.Active());
    }
    EXPECT_FALSE(subscription.Active());
    subscription.Reset();  // touches nothing of the event (AddressSanitizer would see it)
    EXPECT_FALSE(subscription.Active());
}
