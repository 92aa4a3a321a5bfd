// The hand-over from the main thread to the audio thread on its own: the
// custom program behind the audio thread's hazard pointer, the bank list
// published by count, and re-apply requests. One thread first, then both at
// once; the test command runs these under ThreadSanitizer too, where a data
// race fails them, and under AddressSanitizer, where a read of a freed
// program or a moved bank list does.
#include "ProgramHandover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using fxcoreplug::ProgramBank;
using fxcoreplug::ProgramHandover;
using Program = ProgramHandover::Program;

// A program whose every word is `serial` and whose name says it, so that a
// reader can tell a whole program from a torn or freed one.
std::unique_ptr<Program> makeProgram(uint32_t serial) {
    auto program = std::make_unique<Program>();
    program->name = std::to_string(serial);
    program->words.assign(16, serial);
    return program;
}

bool whole(const Program& program) {
    if (program.words.size() != 16 || program.name != std::to_string(program.words[0])) return false;
    for (uint32_t w : program.words)
        if (w != program.words[0]) return false;
    return true;
}

TEST(ProgramHandover, NothingPublished) {
    ProgramHandover handover;
    EXPECT_EQ(handover.pinCustomProgram(), nullptr);
    handover.releaseCustomProgram();
    EXPECT_TRUE(handover.publishedBanks().empty());
    EXPECT_FALSE(handover.takeReapplyRequest());
    EXPECT_EQ(handover.retiredCount(), 0u);
}

// The slot owns what is published; the audio thread pins the newest.
TEST(ProgramHandover, APublishedProgramIsTheSlotsAndTheAudioThreadsNext) {
    ProgramHandover handover;
    std::unique_ptr<Program> slot;
    handover.publishCustomProgram(slot, makeProgram(1));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->name, "1");
    EXPECT_EQ(handover.retiredCount(), 0u); // an empty slot retires nothing
    EXPECT_EQ(handover.pinCustomProgram(), slot.get());
    handover.releaseCustomProgram();

    handover.publishCustomProgram(slot, makeProgram(2));
    EXPECT_EQ(slot->name, "2");
    EXPECT_EQ(handover.retiredCount(), 0u); // not held: freed at once
    EXPECT_EQ(handover.pinCustomProgram(), slot.get());
    handover.releaseCustomProgram();
}

// A replaced program the audio thread holds stays whole until it is
// released and a main-thread call frees it; the ones it does not hold go at
// once, however many replacements come while it holds one.
TEST(ProgramHandover, AHeldProgramWaitsUntilReleased) {
    ProgramHandover handover;
    std::unique_ptr<Program> slot;
    handover.publishCustomProgram(slot, makeProgram(1));
    const Program* held = handover.pinCustomProgram();

    handover.publishCustomProgram(slot, makeProgram(2));
    EXPECT_EQ(handover.retiredCount(), 1u);
    handover.publishCustomProgram(slot, makeProgram(3)); // program 2 was never held
    EXPECT_EQ(handover.retiredCount(), 1u);
    EXPECT_TRUE(whole(*held));
    EXPECT_EQ(held->name, "1");

    handover.freeRetiredPrograms(); // still held
    EXPECT_EQ(handover.retiredCount(), 1u);
    handover.releaseCustomProgram();
    handover.freeRetiredPrograms();
    EXPECT_EQ(handover.retiredCount(), 0u);
    EXPECT_EQ(handover.pinCustomProgram(), slot.get()); // program 3
    EXPECT_EQ(handover.pinCustomProgram()->name, "3");
    handover.releaseCustomProgram();
}

// Holding the current program and then a newer one: each is retired in turn.
TEST(ProgramHandover, TheHeldProgramMayBeTheNewest) {
    ProgramHandover handover;
    std::unique_ptr<Program> slot;
    handover.publishCustomProgram(slot, makeProgram(1));
    handover.pinCustomProgram();
    handover.publishCustomProgram(slot, makeProgram(2));
    ASSERT_EQ(handover.retiredCount(), 1u); // program 1

    handover.releaseCustomProgram();
    EXPECT_EQ(handover.pinCustomProgram()->name, "2"); // program 1 is unannounced now
    handover.publishCustomProgram(slot, makeProgram(3));
    EXPECT_EQ(handover.retiredCount(), 1u); // program 1 freed, program 2 held
    handover.releaseCustomProgram();
}

// A program still held when the hand-over goes is freed with it (the leak
// checker would report it otherwise).
TEST(ProgramHandover, TheDestructorFreesWhatIsStillRetired) {
    std::unique_ptr<Program> slot;
    ProgramHandover handover;
    handover.publishCustomProgram(slot, makeProgram(1));
    handover.pinCustomProgram();
    handover.publishCustomProgram(slot, makeProgram(2));
    EXPECT_EQ(handover.retiredCount(), 1u);
}

TEST(ProgramHandover, BanksAreAppendedWithinTheReservedRoomOnly) {
    ProgramHandover handover;
    std::vector<ProgramBank> banks;
    banks.reserve(3);
    banks.push_back({"a", {0, 1}});
    handover.publishBanks(banks);
    const ProgramBank* table = banks.data();
    EXPECT_EQ(handover.publishedBanks().data(), table);
    EXPECT_EQ(handover.publishedBanks().size(), 1u);

    EXPECT_EQ(handover.appendBank(banks, {"b", {2}}), 1);
    EXPECT_EQ(handover.appendBank(banks, {"c", {3}}), 2);
    ASSERT_EQ(handover.publishedBanks().size(), 3u);
    EXPECT_EQ(handover.publishedBanks()[2].name, "c");

    // Full: a fourth bank would move the list under the audio thread.
    EXPECT_EQ(handover.appendBank(banks, {"d", {4}}), -1);
    EXPECT_EQ(banks.size(), 3u);
    EXPECT_EQ(banks.data(), table);
    EXPECT_EQ(handover.publishedBanks().size(), 3u);

    // Only the published list is appended to.
    std::vector<ProgramBank> other;
    other.reserve(4);
    EXPECT_EQ(handover.appendBank(other, {"e", {5}}), -1);
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(handover.publishedBanks().data(), table);
}

// Requests made between two takes are served by one; none is lost.
TEST(ProgramHandover, ReapplyRequests) {
    ProgramHandover handover;
    handover.requestReapply();
    handover.requestReapply();
    EXPECT_TRUE(handover.takeReapplyRequest());
    EXPECT_FALSE(handover.takeReapplyRequest());
    handover.requestReapply();
    EXPECT_TRUE(handover.takeReapplyRequest());
    EXPECT_FALSE(handover.takeReapplyRequest());
}

// The main thread publishes programs, appends banks and requests re-applies
// as fast as it can while the audio thread pins, reads and releases, reads
// the banks and takes the requests. The audio thread sees only whole
// programs and banks, never an older program after a newer one, and after
// the main thread's last call it gets the last program and the last request.
TEST(ProgramHandover, BothThreadsAtOnce) {
    constexpr uint32_t kPrograms = 20000;
    constexpr size_t kBanks = 64;
    ProgramHandover handover;
    std::unique_ptr<Program> slot;
    std::vector<ProgramBank> banks;
    banks.reserve(kBanks);
    handover.publishBanks(banks);
    std::atomic<uint32_t> lastRequest{0}; // written before each request
    std::atomic<bool> done{false};

    struct Seen {
        int tornPrograms = 0, olderPrograms = 0, tornBanks = 0, fewerBanks = 0;
        uint32_t finalProgram = 0, finalRequest = 0;
        size_t finalBanks = 0;
    } seen;
    std::thread audio([&] {
        uint32_t newest = 0, request = 0;
        size_t bankCount = 0;
        const auto look = [&] {
            if (const Program* p = handover.pinCustomProgram()) {
                if (!whole(*p)) {
                    ++seen.tornPrograms;
                } else {
                    if (p->words[0] < newest) ++seen.olderPrograms;
                    newest = std::max(newest, p->words[0]);
                }
            }
            handover.releaseCustomProgram();
            const std::span<const ProgramBank> published = handover.publishedBanks();
            if (published.size() < bankCount) ++seen.fewerBanks;
            bankCount = published.size();
            for (size_t i = 0; i < published.size(); ++i)
                if (published[i].name != std::to_string(i) ||
                    published[i].modes != std::vector<int32_t>(i % 3 + 1, int32_t(i)))
                    ++seen.tornBanks;
            if (handover.takeReapplyRequest()) request = lastRequest.load(std::memory_order_relaxed);
        };
        while (!done.load(std::memory_order_acquire)) look();
        look(); // after the main thread's last call
        seen.finalProgram = newest;
        seen.finalRequest = request;
        seen.finalBanks = bankCount;
    });

    for (uint32_t serial = 1; serial <= kPrograms; ++serial) {
        handover.publishCustomProgram(slot, makeProgram(serial));
        if (serial % 7 == 0) handover.freeRetiredPrograms();
        if (serial % (kPrograms / kBanks) == 0) {
            const size_t i = banks.size();
            EXPECT_EQ(handover.appendBank(banks, {std::to_string(i), std::vector<int32_t>(i % 3 + 1, int32_t(i))}),
                      int(i));
        }
        lastRequest.store(serial, std::memory_order_relaxed);
        handover.requestReapply();
    }
    done.store(true, std::memory_order_release);
    audio.join();

    EXPECT_EQ(seen.tornPrograms, 0);
    EXPECT_EQ(seen.olderPrograms, 0);
    EXPECT_EQ(seen.tornBanks, 0);
    EXPECT_EQ(seen.fewerBanks, 0);
    EXPECT_EQ(seen.finalProgram, kPrograms);
    EXPECT_EQ(seen.finalRequest, kPrograms);
    EXPECT_EQ(seen.finalBanks, kBanks);
    handover.freeRetiredPrograms();
    EXPECT_EQ(handover.retiredCount(), 0u);
}

} // namespace
