#pragma once

// The program selector: the program slots (one per embedded program, one
// for a custom program restored from a saved state) with their control names,
// the banks the programs are grouped into, the texts of "Program" and
// "Mode", and the custom program. Vocabulary: a slot holds one program; a
// bank is a named list of slots, one per mode; the "Program" parameter
// selects a bank and "Mode" a mode of it, and the two resolve to a slot
// (ProgramBank.h).
//
// Threads. Every call below is the main thread's. The main thread may
// replace the custom program and add the bank "(loaded)" while the audio
// thread processes: those changes reach the audio thread through
// ProgramHandover. The audio thread's side, which resolves the selection and
// applies the program when it changes, is the selector's ProgramApplier: the
// selector builds it and hands it to the process stage (applier).

#include "ControlNames.h"
#include "EmbeddedPrograms.h"
#include "ParameterStore.h"
#include "ProgramApplier.h"
#include "ProgramBank.h"
#include "ProgramHandover.h"

#include "FXCoreProgram.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

    // The audio thread's side of this selector, for the process stage to
    // hold; there is one.
    ProgramApplier& applier() { return applier_; }

    // ---- Slots ----------------------------------------------------------------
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
    // The slot taken to run before the first block: the default bank's first
    // slot, 0 without a default bank.
    int defaultSlot() const { return defaultSlot_; }

    // ---- Banks and the selection ----------------------------------------------
    const std::vector<Bank>& banks() const { return banks_; }
    // The first bank with this name; -1 when none.
    int findBank(std::string_view name) const;
    // A bank's name; "" for an index outside.
    std::string bankName(int bank) const;
    // The size of a bank's mode list, at least 1; 1 for an index outside.
    int modeCountFor(int bank) const;
    // The bank "Program" selects; null without banks.
    const Bank* selectedBank() const;

    // The text of a "Program" value: the name of the bank it rounds to, "-"
    // for none or an empty name.
    std::string programText(double value) const;
    // The text of a "Mode" value within the selected bank: "<m>: <program>",
    // "-" for a mode the bank lacks.
    std::string modeText(double value) const;

    // ---- The custom program and a new selection -------------------------------
    // A custom program built and ready to install: the program, its texts,
    // and the bank "(loaded)" for a list that lacks it.
    class CustomProgram {
    public:
        CustomProgram(CustomProgram&&) noexcept = default;
        CustomProgram& operator=(CustomProgram&&) noexcept = default;

    private:
        friend class ProgramSelector;
        CustomProgram(std::unique_ptr<fxcore::FXCoreProgram> program, std::string hex, Bank loadedBank);
        std::unique_ptr<fxcore::FXCoreProgram> program_;
        std::string hex_;
        Bank loadedBank_;
    };
    // What a change selects: the bank named `bankName` when there is one (the
    // bank "(loaded)" is, once a custom program is installed), else the bank
    // of the "Program" value given; the "Mode" value given. A value not given
    // stays as it is.
    struct Selection {
        std::string_view bankName;
        std::optional<double> program;
        std::optional<double> mode;
    };

    // The first step of a change, where everything that can fail happens: a
    // custom program built from Intel-HEX text under `name`. Nothing with
    // the loader's error text when the text does not load; nothing changes
    // either way.
    std::optional<CustomProgram> buildCustom(std::string hex, std::string name, std::string& error) const;
    // The second step, which cannot fail: installs `custom` when there is one
    // (else the custom program held stays), stores the selection through the
    // parameter store's rule, and then, last, asks for the selection to be
    // applied afresh at the next check on the audio thread, which takes all
    // of the above from that request.
    void change(std::optional<CustomProgram> custom, const Selection& selection) noexcept;
    const std::string& customHex() const { return customHex_; }
    // The custom program's name, which it carries; "" without one.
    const std::string& customName() const;

    // The next check on the audio thread applies the selection afresh (after
    // an activation). Made after every write it is to publish.
    void requestReapply() { handover_.requestReapply(); }
    // Frees replaced custom programs the audio thread no longer holds.
    void freeRetiredPrograms() { handover_.freeRetiredPrograms(); }
    size_t retiredPrograms() const { return handover_.retiredCount(); }

private:
    static std::unique_ptr<fxcore::FXCoreProgram> buildProgram(const std::string& hex, const std::string& name,
                                                               std::string& error);
    static std::vector<std::unique_ptr<fxcore::FXCoreProgram>> loadSlots(const EmbeddedProgram* table, int count);
    // Installs a built program into the custom slot with its texts; finds or
    // appends the bank "(loaded)". Allocates nothing.
    void installCustom(CustomProgram&& custom) noexcept;

    ParameterStore& params_;
    // The embedded slots, then the custom slot; the list never moves.
    std::vector<std::unique_ptr<fxcore::FXCoreProgram>> programs_;
    std::vector<ControlNames> controlNames_; // parallel to programs_
    // The main thread's view of the banks, reserved at construction for every
    // bank there can be so that it never moves; the audio thread reads the
    // banks published in handover_.
    std::vector<Bank> banks_;
    std::string customHex_;
    ProgramHandover handover_;
    ProgramApplier applier_; // after programs_ and handover_, which it reads
    int32_t defaultSlot_ = 0;
};

} // namespace fxcoreplug
