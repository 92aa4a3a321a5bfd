#include "ProgramHandover.h"

#include <algorithm>
#include <utility>

namespace fxcoreplug {

// The new program is published before the audio thread's announcement is
// read, both sequentially consistent with the audio thread's pin: a retired
// program that is not announced in inUse_ then can no longer be picked up,
// as pinCustomProgram would read the newer pointer after announcing. There
// is always room for the old program: at most one retired program is left
// after every main-thread call.
void ProgramHandover::publishCustomProgram(std::unique_ptr<Program>& slot, std::unique_ptr<Program> program) noexcept {
    std::unique_ptr<Program> old = std::exchange(slot, std::move(program));
    custom_.store(slot.get(), std::memory_order_seq_cst);
    for (std::unique_ptr<Program>& place : retired_) {
        if (!place) {
            place = std::move(old);
            break;
        }
    }
    freeRetiredPrograms();
}

void ProgramHandover::freeRetiredPrograms() noexcept {
    const Program* held = inUse_.load(std::memory_order_seq_cst);
    for (std::unique_ptr<Program>& place : retired_)
        if (place.get() != held) place.reset();
}

size_t ProgramHandover::retiredCount() const {
    return size_t(std::count_if(std::begin(retired_), std::end(retired_), [](const auto& p) { return p != nullptr; }));
}

void ProgramHandover::publishBanks(const std::vector<ProgramBank>& banks) {
    bankTable_ = banks.data();
    bankCount_.store(int32_t(banks.size()), std::memory_order_release);
}

int ProgramHandover::appendBank(std::vector<ProgramBank>& banks, ProgramBank bank) {
    if (banks.data() != bankTable_ || banks.size() >= banks.capacity()) return -1;
    banks.push_back(std::move(bank));
    bankCount_.store(int32_t(banks.size()), std::memory_order_release);
    return int(banks.size()) - 1;
}

void ProgramHandover::requestReapply() { reapplyRequests_.fetch_add(1, std::memory_order_acq_rel); }

std::span<const ProgramBank> ProgramHandover::publishedBanks() const {
    const int32_t count = bankCount_.load(std::memory_order_acquire);
    return {bankTable_, size_t(count)};
}

// Announces the pointer, then reads it again: when it changed meanwhile, the
// main thread may have missed the announcement, so the newer one is
// announced. Each round needs a new publication, so the loop ends.
const ProgramHandover::Program* ProgramHandover::pinCustomProgram() {
    const Program* p = custom_.load(std::memory_order_seq_cst);
    for (;;) {
        inUse_.store(p, std::memory_order_seq_cst);
        const Program* again = custom_.load(std::memory_order_seq_cst);
        if (again == p) return p;
        p = again;
    }
}

// Release order: everything the audio thread read of the program comes
// before the main thread sees it unannounced and frees it.
void ProgramHandover::releaseCustomProgram() { inUse_.store(nullptr, std::memory_order_release); }

bool ProgramHandover::takeReapplyRequest() {
    const uint32_t requests = reapplyRequests_.load(std::memory_order_acquire);
    if (requests == reapplyTaken_) return false;
    reapplyTaken_ = requests;
    return true;
}

} // namespace fxcoreplug
