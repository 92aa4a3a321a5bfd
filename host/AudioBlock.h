#pragma once

// Audio buffers for one process call: an optional input port and an optional
// output port, each with any number of 32-bit channels, and the
// `clap_process` record that points at them.

#include <clap/process.h>

#include <cstdint>
#include <vector>

namespace fxhost {

class AudioBlock {
public:
    static constexpr int kNoPort = -1;

    // Channel counts: kNoPort for no port at all, 0 for a port without
    // channels. Every sample starts at 0; outputs may be refilled.
    AudioBlock(uint32_t capacity, int inputChannels = 2, int outputChannels = 2);
    AudioBlock(const AudioBlock&) = delete;
    AudioBlock& operator=(const AudioBlock&) = delete;

    uint32_t capacity() const { return capacity_; }
    std::vector<float>& input(int channel) { return inputs_[size_t(channel)]; }
    std::vector<float>& output(int channel) { return outputs_[size_t(channel)]; }
    void fillOutputs(float value);

    // Faults a host may commit: a null channel pointer, a port without
    // 32-bit data.
    void nullInputChannel(int channel) { inputPointers_[size_t(channel)] = nullptr; }
    void nullOutputChannel(int channel) { outputPointers_[size_t(channel)] = nullptr; }
    void dropInputData() { inputPort_.data32 = nullptr; }
    void dropOutputData() { outputPort_.data32 = nullptr; }

    // The process record for `frames` frames (at most the capacity).
    clap_process process(uint32_t frames, const clap_input_events* in, const clap_output_events* out,
                         int64_t steadyTime = -1);

private:
    uint32_t capacity_;
    bool hasInput_;
    bool hasOutput_;
    std::vector<std::vector<float>> inputs_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
    clap_audio_buffer inputPort_{};
    clap_audio_buffer outputPort_{};
};

} // namespace fxhost
