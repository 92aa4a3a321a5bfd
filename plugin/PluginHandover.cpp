// Hand-over from the main thread to the audio thread (see FXCorePlugin.h):
// the custom program through an atomic pointer guarded by a hazard pointer,
// the bank list through a published count, and forced re-applies through a
// request counter. Nothing here makes the audio thread wait.

#include "FXCorePlugin.h"

namespace fxcoreplug {

// Main thread. Replaces the custom slot's program and publishes the new one.
// The old one is retired: freed now unless the audio thread has announced it.
void FXCorePlugin::installCustomProgram(std::unique_ptr<fxcore::FXCoreProgram> program) {
    const size_t n = size_t(customSlot());
    retiredPrograms.reserve(retiredPrograms.size() + 1); // the push below cannot fail
    std::unique_ptr<fxcore::FXCoreProgram> old = std::move(programs[n]);
    programs[n] = std::move(program);
    customProgram.store(programs[n].get(), std::memory_order_seq_cst);
    if (old) retiredPrograms.push_back(std::move(old));
    freeRetiredPrograms();
}

// Main thread. Frees every retired program the audio thread has not
// announced. The announcement is checked after the replacement was
// published (both sequentially consistent), so a program not announced now
// can no longer be picked up: pinProgram would see the newer pointer.
void FXCorePlugin::freeRetiredPrograms() {
    if (retiredPrograms.empty()) return;
    const fxcore::FXCoreProgram* inUse = customInUse.load(std::memory_order_seq_cst);
    std::erase_if(retiredPrograms, [inUse](const auto& p) { return p.get() != inUse; });
}

// Main thread. Appends a bank within the capacity reserved at construction,
// so that the entries the audio thread reads never move, and publishes it
// once complete. -1 when there is no room (cannot happen with the reserve).
int FXCorePlugin::appendBank(Bank bank) {
    if (banks.size() >= banks.capacity()) return -1;
    banks.push_back(std::move(bank));
    bankCount.store(int32_t(banks.size()), std::memory_order_release);
    return int(banks.size()) - 1;
}

// Main thread. The next program check applies the selected program afresh.
void FXCorePlugin::requestProgramReapply() { reapplyRequests.fetch_add(1, std::memory_order_acq_rel); }

// Audio thread. The number of banks complete for reading through bankTable.
int FXCorePlugin::publishedBankCount() const { return bankCount.load(std::memory_order_acquire); }

// Audio thread. The program of a slot, held safe from freeing until
// unpinProgram; null for an empty or unknown slot. Embedded slots never
// change after construction. For the custom slot the pointer is announced
// and read again: when it changed meanwhile, the newer one is announced.
const fxcore::FXCoreProgram* FXCorePlugin::pinProgram(int slot) {
    if (slot < 0 || slot > customSlot()) return nullptr;
    if (slot < customSlot()) return programs[size_t(slot)].get();
    const fxcore::FXCoreProgram* p = customProgram.load(std::memory_order_seq_cst);
    for (;;) {
        customInUse.store(p, std::memory_order_seq_cst);
        const fxcore::FXCoreProgram* again = customProgram.load(std::memory_order_seq_cst);
        if (again == p) return p;
        p = again;
    }
}

// Audio thread. Ends the announcement of pinProgram.
void FXCorePlugin::unpinProgram() { customInUse.store(nullptr, std::memory_order_release); }

} // namespace fxcoreplug
