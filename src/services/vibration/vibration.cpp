// Vibration: the static facade over the optional device backend, recording every pulse.
#include "services/vibration/vibration.h"

#include "platform/log.h"
#include "platform/trace.h"

namespace sr {

namespace {
struct VibrationState {
    std::unique_ptr<VibrationBackend> backend;
    VibrationRecorder recorder;
};
VibrationState& State() {
    static VibrationState state;
    return state;
}
}  // namespace

void Vibration::CreateOneShot(std::int64_t milliseconds) {
    Log::Info("one shot start");
    Log::Info("Call with default amp");
    CreateOneShot(milliseconds, DefaultAmplitude);
}

void Vibration::CreateOneShot(std::int64_t milliseconds, std::int32_t amplitude) {
    VibrationState& state = State();
    state.recorder.OneShot(milliseconds, amplitude);
    Trace::Event("vibration", {{"ms", milliseconds}, {"amplitude", amplitude}});
    if (state.backend) state.backend->OneShot(milliseconds, amplitude);
}

void Vibration::SetBackend(std::unique_ptr<VibrationBackend> backend) {
    State().backend = std::move(backend);
}

const VibrationRecorder& Vibration::Recorded() {
    return State().recorder;
}

void Vibration::ClearRecorded() {
    State().recorder.Clear();
}

void Vibration::Awake() {
    GetWorld().DontDestroyOnLoad(Object());
}

}  // namespace sr
