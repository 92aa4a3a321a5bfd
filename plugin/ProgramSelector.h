#pragma once

// The program selector: the program slots (one per embedded program, one
// for a custom program restored from a saved state) with their control names,
// the banks the programs are grouped into, and which slot runs. Vocabulary:
// a slot holds one program; a bank is a named list of slots, one per mode;
// the "Program" parameter selects a bank and "Mode" a mode of it, and the
// two resolve to a slot.
//
// Threads. The main thread builds the selector, answers every query below
// the audio section, and may replace the custom program and add the bank
// "(loaded)" while the audio thread processes: those changes reach the audio
// thread through ProgramHandover, and the request to apply the selection
// afresh is always made last (requestReapply), after everything it is to
// see has been written. The audio thread resolves the selection and applies
// the program when it changes (applyIfChanged); what it applied is published
// by the caller (ParamsShown), not kept here a second time.

#include "ControlNames.h"
#include "EmbeddedPrograms.h"
#include "ParameterStore.h"
#include "ProgramHandover.h"

#include "FXCoreCore.h"
#include "FXCoreProgram.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fxcoreplug {

class ProgramSelector {
public:
    using Bank = ProgramBank;
    static constexpr const char* kLoadedBankName = "(loaded)";

    // Loads the `count` programs of `table` into their slots (a program that
    // fails to load leaves its slot empty), parses their control names,
    // groups them into banks by name and selects the default bank through
    // the "Program" value of `params`, which outlives the selector. Nothing
    // is applied to an engine yet.
    ProgramSelector(ParameterStore& params, const EmbeddedProgram* table, int count);
    ProgramSelector(const ProgramSelector&) = delete;
    ProgramSelector& operator=(const ProgramSelector&) = delete;

    // ---- Main thread: slots -------------------------------------------------
    int slotCount() const { return int(programs_.size()); }
    int customSlot() const { return slotCount() - 1; }
    // The program in a slot; null for an empty slot or an index outside.
    const fxcore::FXCoreProgram* program(int slot) const;
    // The program's name; "(no custom program)" for the empty custom slot;
    // "" for any other empty slot and an index outside.
    std::string programName(int slot) const;
    // The control names of every slot, in slot order; the custom slot's are
    // never parsed. The list never changes after construction.
    const std::vector<ControlNames>& controlNames() const { return controlNames_; }

    // ---- Main thread: banks -------------------------------------------------
    const std::vector<Bank>& banks() const { return banks_; }
    // The first bank with this name; -1 when none.
    int findBank(const std::string& name) const;
    // A bank's name; "" for an index outside.
    std::string bankName(int bank) const;
    // The size of a bank's mode list, at least 1; 1 for an index outside.
    int modeCountFor(int bank) const;
    // The bank "Program" selects: its value rounded (halves away from zero)
    // and clamped to the banks; null without banks.
    const Bank* selectedBank() const;
    // Whether a bank shows "Mode": it has more than one mode.
    static bool showsMode(const Bank* bank) { return bank && bank->modes.size() >= 2; }

    // The text of a "Program" value: the name of the bank it rounds to, "-"
    // for none or an empty name.
    std::string programText(double value) const;
    // The text of a "Mode" value within the selected bank: "<m>: <program>",
    // "-" for a mode the bank lacks.
    std::string modeText(double value) const;

    // The slot taken to run before the first block: the default bank's first
    // slot, 0 without a default bank.
    int defaultSlot() const { return defaultSlot_; }

    // ---- Main thread: the custom program ------------------------------------
    // Loads Intel-HEX text as the custom program, selects the bank "(loaded)"
    // in mode 0 and asks for it to be applied. False with the loader's error
    // text, and nothing changed, when the text does not load.
    bool loadCustomHex(const std::string& hex, const std::string& name, std::string& error);
    // A program built from Intel-HEX text under `name`; null with the
    // loader's error text when it does not load.
    static std::unique_ptr<fxcore::FXCoreProgram> buildProgram(const std::string& hex, const std::string& name,
                                                               std::string& error);
    // A built program into the custom slot with its texts; finds or appends
    // the bank "(loaded)" and gives its index. The caller sets the selection
    // and then calls requestReapply. Everything that can fail (allocation)
    // happens before the first change.
    int installCustom(std::unique_ptr<fxcore::FXCoreProgram> program, std::string hex, std::string name);
    const std::string& customHex() const { return customHex_; }
    const std::string& customName() const { return customName_; }

    // The next check on the audio thread applies the selection afresh. Made
    // last, after every write it is to publish.
    void requestReapply() { handover_.requestReapply(); }
    // Frees replaced custom programs the audio thread no longer holds.
    void freeRetiredPrograms() { handover_.freeRetiredPrograms(); }
    size_t retiredPrograms() const { return handover_.retiredCount(); }

    // ---- Audio thread -------------------------------------------------------
    // The slot the selection resolves to among the banks published to the
    // audio thread; 0 without banks.
    int resolveSlot() const;

    // What a check applied: the slot, and whether its bank shows "Mode".
    struct Applied {
        int slot;
        bool modeShown;
    };
    // Applies the selected program to `engine` when the resolved slot
    // differs from the one applied last or a re-apply was asked for. An
    // empty slot is recorded but leaves the engine running what it ran.
    // Nothing when nothing changed.
    // Allocates nothing and takes no lock.
    std::optional<Applied> applyIfChanged(fxcore::FXCoreCore& engine);

private:
    const Bank* selectedBankOf(const Bank* table, int count) const;
    int resolveSlot(const Bank*& bank) const;
    // The program of a slot, held safe from freeing until releaseProgram.
    const fxcore::FXCoreProgram* holdProgram(int slot);
    void releaseProgram() { handover_.releaseCustomProgram(); }

    ParameterStore& params_;
    std::vector<std::unique_ptr<fxcore::FXCoreProgram>> programs_; // embedded slots, then the custom slot
    std::vector<ControlNames> controlNames_;                       // parallel to programs_
    // The main thread's view of the banks, reserved at construction for every
    // bank there can be so that it never moves; the audio thread reads the
    // banks published in handover_.
    std::vector<Bank> banks_;
    std::string customHex_;
    std::string customName_;
    ProgramHandover handover_;
    int32_t defaultSlot_ = 0;
    int32_t appliedSlot_ = -1; // audio thread; -1 applies at the first check
};

} // namespace fxcoreplug
