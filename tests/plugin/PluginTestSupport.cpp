#include "PluginTestSupport.h"

#include "FXCoreOperations.h"
#include "FXCoreSfrMap.h"

namespace fxtest {

std::string swapHex() {
    using namespace fxcore;
    const auto ldsf = [](unsigned r, unsigned s) { return opWord(LDSF) | fieldRa(r) | fieldS6(s); };
    const auto stsf = [](unsigned r, unsigned s) { return opWord(STSF) | fieldRa(r) | fieldS6(s); };
    return hexOf({ldsf(0, SFR_IN1), stsf(0, SFR_OUT0), stsf(0, SFR_OUT2), ldsf(0, SFR_IN0), stsf(0, SFR_OUT1),
                  stsf(0, SFR_OUT3)});
}

ProbePlugin::ProbePlugin(double rate, fxhost::HostContext* host)
    : table({{"probe", probeHex(), ""}}),
      plugin(std::make_unique<fxcoreplug::FXCorePlugin>(host ? host->clapHost() : nullptr, table.records(),
                                                        table.count())) {
    plugin->activate(rate, 1, 4096);
}

} // namespace fxtest
