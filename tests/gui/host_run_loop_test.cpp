// The run loop that VSTGUI's X11 layer gets: its registrations placed with
// the first attached plug-in's host, waiting while none is attached, and
// moving to the next host when that plug-in goes away.
#include "HostContext.h"
#include "HostRunLoop.h"

#include <gtest/gtest.h>

namespace {

using fxcoreplug::HostRunLoop;
using fxhost::HostContext;

// Counts onTimer calls so the tests can see which host timer callbacks reached the handler.
struct CountingTimer : VSTGUI::X11::ITimerHandler {
    void onTimer() override { ++calls; }
    int calls = 0;
};

struct CountingEvents : VSTGUI::X11::IEventHandler {
    void onEvent() override { ++calls; }
    int calls = 0;
};

// A plug-in record for a carrier: only its address matters here.
struct FakePlugin {
    // Zero-initialised; the loop tells plug-ins apart only by this record's address.
    clap_plugin record{};
    HostContext host;
    // Dereferences the optional unchecked, so it is only valid while the host offers both timer
    // and fd support.
    HostRunLoop::Carrier carrier() { return *HostRunLoop::carrierFor(&record, host.clapHost()); }
};

TEST(HostRunLoop, ACarrierNeedsBothHostExtensions) {
    FakePlugin p;
    EXPECT_TRUE(HostRunLoop::carrierFor(&p.record, p.host.clapHost()).has_value());
    p.host.offerTimerSupport = false;
    EXPECT_FALSE(HostRunLoop::carrierFor(&p.record, p.host.clapHost()).has_value());
    p.host.offerTimerSupport = true;
    p.host.offerPosixFdSupport = false;
    EXPECT_FALSE(HostRunLoop::carrierFor(&p.record, p.host.clapHost()).has_value());
    // A null host gives no carrier either.
    EXPECT_FALSE(HostRunLoop::carrierFor(&p.record, nullptr).has_value());
}

TEST(HostRunLoop, RegistrationsWaitForACarrierAndMoveWhenItLeaves) {
    auto loop = HostRunLoop::create();
    CountingTimer timer;
    CountingEvents events;
    // Registration returns false while no carrier is attached, but it is kept: attach below places
    // the 33 ms timer and fd 7 with the first host.
    EXPECT_FALSE(loop->registerTimer(33, &timer)) << "no host yet";
    EXPECT_FALSE(loop->registerEventHandler(7, &events));

    FakePlugin first, second;
    loop->attach(first.carrier());
    ASSERT_EQ(first.host.timers.size(), 1u);
    EXPECT_EQ(first.host.timers[0].periodMs, 33u);
    ASSERT_EQ(first.host.fds.size(), 1u);
    EXPECT_EQ(first.host.fds[0].fd, 7);
    loop->attach(second.carrier());
    // Attaching the second carrier does not move anything, and attaching the first again is
    // ignored, so the count is 2.
    loop->attach(first.carrier()); // already attached: nothing
    EXPECT_EQ(loop->carrierCount(), 2u);
    EXPECT_TRUE(second.host.timers.empty()) << "only the first carrier's host holds them";

    const clap_id firstId = first.host.timers[0].id;
    // Events are dispatched only for the record holding the registrations and an fd that was
    // registered, so of these three calls only the first counts.
    loop->onFd(&first.record, 7, CLAP_POSIX_FD_READ);
    loop->onFd(&first.record, 8, CLAP_POSIX_FD_READ);
    loop->onFd(&second.record, 7, CLAP_POSIX_FD_READ); // not the carrier's call
    EXPECT_EQ(events.calls, 1);
    // A timer call with the wrong record or an unknown id is ignored.
    loop->onTimer(&second.record, firstId);
    loop->onTimer(&first.record, firstId + 100);
    EXPECT_EQ(timer.calls, 0);
    // The matching call runs the timer (1) and then the event handlers too (events 2).
    loop->onTimer(&first.record, firstId);
    EXPECT_EQ(timer.calls, 1);
    EXPECT_EQ(events.calls, 2) << "after a timer, the events xcb may hold are handed on";

    // Detaching the holder takes everything back from its host and places it with the next
    // attached carrier.
    loop->detach(&first.record);
    EXPECT_TRUE(first.host.timers.empty()) << "a host that leaves holds nothing of ours";
    EXPECT_TRUE(first.host.fds.empty());
    ASSERT_EQ(second.host.timers.size(), 1u);
    ASSERT_EQ(second.host.fds.size(), 1u);
    // The second host now dispatches: the timer makes timer 2 and events 3, and the fd call makes
    // events 4.
    loop->onTimer(&second.record, second.host.timers[0].id);
    loop->onFd(&second.record, 7, CLAP_POSIX_FD_READ);
    EXPECT_EQ(timer.calls, 2);
    EXPECT_EQ(events.calls, 4);

    // With no carrier left, the watches are taken back from the host but kept, ready for the next
    // attach.
    loop->detach(&second.record);
    EXPECT_TRUE(second.host.timers.empty());
    EXPECT_EQ(loop->timerWatchCount(), 1u) << "kept for the next carrier";
    FakePlugin third;
    loop->attach(third.carrier());
    EXPECT_EQ(third.host.timers.size(), 1u);

    // Unregistering also removes the watch from the current host; a second unregister of the same
    // handler returns false.
    EXPECT_TRUE(loop->unregisterTimer(&timer));
    EXPECT_TRUE(loop->unregisterEventHandler(&events));
    EXPECT_FALSE(loop->unregisterTimer(&timer));
    EXPECT_TRUE(third.host.timers.empty());
    EXPECT_TRUE(third.host.fds.empty());
    loop->detach(&third.record);
}

TEST(HostRunLoop, ARegisteredHandlerIsRegisteredOnce) {
    auto loop = HostRunLoop::create();
    FakePlugin p;
    loop->attach(p.carrier());
    CountingTimer timer;
    EXPECT_TRUE(loop->registerTimer(16, &timer));
    // Registering the same handler again replaces its interval, so the host holds one timer at 33
    // ms, not two.
    EXPECT_TRUE(loop->registerTimer(33, &timer)); // a new interval replaces the old one
    ASSERT_EQ(p.host.timers.size(), 1u);
    EXPECT_EQ(p.host.timers[0].periodMs, 33u);
    EXPECT_EQ(loop->timerWatchCount(), 1u);
    loop->detach(&p.record);
}

TEST(HostRunLoop, AHandlerMayUnregisterItselfWhileItRuns) {
    auto loop = HostRunLoop::create();
    FakePlugin p;
    loop->attach(p.carrier());
    // Unregisters itself and registers another handler from inside its own callback, so dispatch
    // must survive its list changing.
    struct OneShot : VSTGUI::X11::ITimerHandler {
        HostRunLoop* loop;
        CountingTimer* other;
        void onTimer() override {
            loop->unregisterTimer(this);
            loop->registerTimer(5, other);
        }
    };
    CountingTimer other;
    OneShot shot;
    shot.loop = loop.get();
    shot.other = &other;
    loop->registerTimer(10, &shot);
    loop->onTimer(&p.record, p.host.timers.at(0).id);
    // The one-shot's timer is gone and only the other's 5 ms timer is left with the host.
    ASSERT_EQ(p.host.timers.size(), 1u);
    EXPECT_EQ(p.host.timers[0].periodMs, 5u);
    loop->onTimer(&p.record, p.host.timers[0].id);
    EXPECT_EQ(other.calls, 1);
    loop->unregisterTimer(&other);
    loop->detach(&p.record);
}

TEST(HostRunLoop, ARefusedRegistrationIsKeptForTheNextCarrier) {
    auto loop = HostRunLoop::create();
    FakePlugin first, second;
    loop->attach(first.carrier());
    CountingEvents events;
    EXPECT_TRUE(loop->registerEventHandler(9, &events));
    CountingEvents twin;
    // The host accepts one watch per fd, so a second handler on fd 9 is refused; after the move
    // the second host also holds just one watch.
    EXPECT_FALSE(loop->registerEventHandler(9, &twin)) << "the host takes one watch per fd";
    loop->attach(second.carrier());
    loop->detach(&first.record);
    EXPECT_EQ(second.host.fds.size(), 1u);
    loop->unregisterEventHandler(&events);
    loop->unregisterEventHandler(&twin);
    loop->detach(&second.record);
}

} // namespace
