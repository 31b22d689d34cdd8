#include <gtest/gtest.h>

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
    EventSubscription second;
    EventSubscription added;
    EventSubscription first = event.Add([&](int v) {
        calls.push_back("first" + std::to_string(v));
        second.Reset();  // removed before it would run
        added = event.Add([&](int w) { calls.push_back("added" + std::to_string(w)); });
    });
    second = event.Add([&](int) { calls.push_back("second"); });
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

TEST(Event, SubscriptionMayOutliveItsEvent) {
    EventSubscription subscription;
    {
        Event<> event;
        subscription = event.Add([] {});
    }
    subscription.Reset();
    SUCCEED();
}
