#pragma once

// What the main thread hands over to the audio thread while the audio thread
// processes: a new custom program, banks added to the bank list, and
// requests to apply the selected program afresh. The audio thread never
// waits for the main thread here, never allocates and never frees:
//   - The custom program reaches the audio thread through an atomic
//     pointer; the plug-in's custom slot keeps owning it. The audio thread
//     pins the program it applies (a hazard pointer) and releases it after;
//     a replaced program is retired and freed on the main thread once the
//     audio thread no longer holds it.
//   - The bank list is reserved for every bank it will ever hold, so it never
//     moves; the audio thread reads only the banks published complete.
//   - A re-apply is a counted request, so one made while the audio thread
//     takes another is never lost. It is the one signal of a change: the
//     main thread makes it last, after every write the audio thread is to
//     see (a new custom program, a new bank, the selection), and the audio
//     thread takes it before it reads any of them.

#include "ProgramBank.h"

#include "FXCoreProgram.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace fxcoreplug {

class ProgramHandover {
public:
    using Program = fxcore::FXCoreProgram;

    ProgramHandover() = default;
    ProgramHandover(const ProgramHandover&) = delete;
    ProgramHandover& operator=(const ProgramHandover&) = delete;

    // ---- Main thread ------------------------------------------------------
    // Puts `program` into `slot`, the custom program slot, which keeps owning
    // it, and publishes it to the audio thread. The program the slot held is
    // retired: freed now unless the audio thread holds it, else by a later
    // freeRetiredPrograms or the destructor. Allocates nothing, so it cannot
    // fail half way.
    void publishCustomProgram(std::unique_ptr<Program>& slot, std::unique_ptr<Program> program) noexcept;
    // Frees every retired program the audio thread no longer holds.
    void freeRetiredPrograms() noexcept;
    // How many retired programs wait to be freed: 0, or 1 while the audio
    // thread holds one.
    size_t retiredCount() const;

    // Publishes the bank list as it stands, before the audio thread first
    // reads it. `banks` must be reserved for every bank it will ever hold:
    // appendBank never lets it move.
    void publishBanks(const std::vector<ProgramBank>& banks);
    // Appends `bank` to the list published by publishBanks and publishes it
    // complete; its index. -1, and nothing appended, when the reserved room
    // is used up or `banks` is not the published list.
    int appendBank(std::vector<ProgramBank>& banks, ProgramBank bank);

    // The next program check applies the selected program afresh.
    void requestReapply();

    // ---- Audio thread -----------------------------------------------------
    // The banks published complete.
    std::span<const ProgramBank> publishedBanks() const;
    // The custom program published last (null when none), held safe from
    // freeing until releaseCustomProgram.
    const Program* pinCustomProgram();
    void releaseCustomProgram();
    // Whether a re-apply was requested since the last call; takes it.
    bool takeReapplyRequest();

private:
    // The audio thread holds at most one program, so after every
    // freeRetiredPrograms at most one retired program is left, and a
    // replacement adds one more.
    static constexpr size_t kRetiredRoom = 2;

    std::atomic<const Program*> custom_{nullptr};
    std::atomic<const Program*> inUse_{nullptr}; // the audio thread's hazard pointer
    std::unique_ptr<Program> retired_[kRetiredRoom];

    const ProgramBank* bankTable_ = nullptr; // set before the audio thread reads it
    std::atomic<int32_t> bankCount_{0};

    std::atomic<uint32_t> reapplyRequests_{0};
    uint32_t reapplyTaken_ = 0; // audio thread
};

} // namespace fxcoreplug
