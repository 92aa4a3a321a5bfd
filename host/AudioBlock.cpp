/*
 * Builds the sample storage for one optional input port and one optional output port, and hands
 * out a clap_process record that points at it. The constructor fills each channel with `capacity`
 * zeros and keeps one raw pointer per channel, and each port's data32 points at those pointers.
 * process only fills in counts and addresses. So a channel vector must keep its size after
 * construction, or the stored pointers no longer match its data.
 */
#include "AudioBlock.h"

#include <algorithm>

namespace fxhost {

namespace {

void makePort(clap_audio_buffer& port, std::vector<std::vector<float>>& channels, std::vector<float*>& pointers,
              int count, uint32_t capacity) {
    // A negative count such as kNoPort gives zero channels here; whether the port is passed at all
    // is decided by hasInput_ and hasOutput_.
    channels.assign(size_t(std::max(count, 0)), std::vector<float>(capacity, 0.0f));
    pointers.clear();
    for (auto& c : channels) pointers.push_back(c.data());
    port = clap_audio_buffer{};
    // With no channels, data32 is null rather than the address of an empty pointer vector.
    port.data32 = pointers.empty() ? nullptr : pointers.data();
    port.data64 = nullptr;
    port.channel_count = uint32_t(pointers.size());
    port.latency = 0;
    port.constant_mask = 0;
}

} // namespace

AudioBlock::AudioBlock(uint32_t capacity, int inputChannels, int outputChannels)
    : capacity_(capacity), hasInput_(inputChannels != kNoPort), hasOutput_(outputChannels != kNoPort) {
    makePort(inputPort_, inputs_, inputPointers_, inputChannels, capacity);
    makePort(outputPort_, outputs_, outputPointers_, outputChannels, capacity);
}

void AudioBlock::fillOutputs(float value) {
    for (auto& c : outputs_) std::fill(c.begin(), c.end(), value);
}

clap_process AudioBlock::process(uint32_t frames, const clap_input_events* in, const clap_output_events* out,
                                 int64_t steadyTime) {
    clap_process p{};
    p.steady_time = steadyTime;
    // Frames are clamped to the capacity: 512 frames asked of a 256-frame block give frames_count
    // 256, so the plug-in never reads past a channel.
    p.frames_count = std::min(frames, capacity_);
    p.transport = nullptr;
    // kNoPort gives a null port array with count 0, while a port of 0 channels is still passed as
    // one port.
    p.audio_inputs = hasInput_ ? &inputPort_ : nullptr;
    p.audio_inputs_count = hasInput_ ? 1 : 0;
    p.audio_outputs = hasOutput_ ? &outputPort_ : nullptr;
    p.audio_outputs_count = hasOutput_ ? 1 : 0;
    p.in_events = in;
    p.out_events = out;
    return p;
}

} // namespace fxhost
