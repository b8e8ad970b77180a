// The bridge to the device's vibrator. Every operation is static: gameplay asks for a pulse
// without holding anything. What actually buzzes is a backend (the Android bridge on a phone,
// nothing on the desktop); every pulse is also recorded, so tests and the headless tool can
// count them without a device. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene.h"

namespace sr {

// What makes the device buzz.
class VibrationBackend {
  public:
    virtual ~VibrationBackend() = default;
    virtual void OneShot(std::int64_t milliseconds, std::int32_t amplitude) = 0;
};

// One pulse as the recorder saw it.
struct VibrationPulse {
    std::int64_t milliseconds = 0;
    std::int32_t amplitude = 0;
    bool operator==(const VibrationPulse&) const = default;
};

// Records pulses; buzzes nothing.
class VibrationRecorder : public VibrationBackend {
  public:
    void OneShot(std::int64_t milliseconds, std::int32_t amplitude) override {
        pulses_.push_back({milliseconds, amplitude});
    }
    [[nodiscard]] const std::vector<VibrationPulse>& Pulses() const { return pulses_; }
    [[nodiscard]] int Count() const { return static_cast<int>(pulses_.size()); }
    void Clear() { pulses_.clear(); }

  private:
    std::vector<VibrationPulse> pulses_;
};

class Vibration : public Component {
  public:
    // The platform's default strength, as the vibrator understands it.
    static constexpr std::int32_t DefaultAmplitude = -1;

    static void CreateOneShot(std::int64_t milliseconds);
    static void CreateOneShot(std::int64_t milliseconds, std::int32_t amplitude);

    // Installs the device backend (null removes it); the recorder sees every pulse either way.
    static void SetBackend(std::unique_ptr<VibrationBackend> backend);
    [[nodiscard]] static const VibrationRecorder& Recorded();
    [[nodiscard]] static int RecordedCount() { return Recorded().Count(); }
    static void ClearRecorded();

    // Survives scene loads, like the other services.
    void Awake() override;
};

}  // namespace sr
