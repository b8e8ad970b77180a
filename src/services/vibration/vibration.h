// The bridge from the game to the device's vibrator. All state is shared and every operation is
// static: gameplay asks for a pulse without holding anything.
//
// With the Java bridge attached (a phone; the tests' VM), the operations reach the vibrator
// service through it and choose between the two generations of the vibration API by the API
// level: from 26 on they build an "android.os.VibrationEffect", below it they call the older
// vibrate overloads. Without it (the desktop) a pulse goes to the backend the app installed, a
// game controller's rumble. Every pulse is also recorded, so tests and the headless tool can
// count them without a device. Main thread only.
//
// A failure on the Java side is logged and the operation does nothing more: a buzz is never
// worth stopping the game for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/java.h"
#include "platform/scene.h"

namespace sr {

// What buzzes when there is no Java bridge.
class VibrationBackend {
  public:
    virtual ~VibrationBackend() = default;
    virtual void OneShot(std::int64_t milliseconds, std::int32_t amplitude) = 0;
    virtual void Cancel() {}
};

// One pulse as the recorder saw it.
struct VibrationPulse {
    std::int64_t milliseconds = 0;
    std::int32_t amplitude = 0;
    bool operator==(const VibrationPulse&) const = default;
};

// Records pulses; buzzes nothing.
class VibrationRecorder {
  public:
    void OneShot(std::int64_t milliseconds, std::int32_t amplitude) {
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
    // The recorder's note of "the platform's default strength".
    static constexpr std::int32_t DefaultAmplitude = -1;
    static constexpr std::int32_t kEffectApiLevel = 26;
    // The engine's player class on the Java side, whose static "currentActivity" is the activity.
    static constexpr const char* kPlayerClass = "com.stackrun.engine.GamePlayer";

    // --- shared handles, acquired on enable
    static inline std::optional<java::Class> playerClass;
    static inline java::Object vibrator;
    static inline java::Object currentActivity;
    static inline std::optional<java::Class> vibrationEffectClass;
    static inline std::int32_t defaultAmplitude = 0;

    static void CreateOneShot(std::int64_t milliseconds);
    static void CreateOneShot(std::int64_t milliseconds, std::int32_t amplitude);
    static void CreateWaveform(const java::LongArray& timings, std::int32_t repeat);
    static void CreateWaveform(const java::LongArray& timings, const java::IntArray& amplitudes,
                               std::int32_t repeat);
    [[nodiscard]] static bool HasVibrator();
    [[nodiscard]] static bool HasAmplituideControl();
    static void Cancel();

    // Survives scene loads; every instance lives on (there is no single-instance rule).
    void Awake() override;
    // Re-acquires the shared handles; later enables replace them.
    void OnEnable() override;

    // --- the desktop backend and the recorder
    // Installs the backend (null removes it); the recorder sees every pulse either way.
    static void SetBackend(std::unique_ptr<VibrationBackend> backend);
    [[nodiscard]] static const VibrationRecorder& Recorded();
    [[nodiscard]] static int RecordedCount() { return Recorded().Count(); }
    static void ClearRecorded();
    // Drops the shared handles (tests, and before the Java VM goes).
    static void ReleaseHandles();

  private:
    [[nodiscard]] static std::int32_t getSDKInt();
    static void OldVibrate(std::int64_t milliseconds);
    static void OldVibrate(const java::LongArray& pattern, std::int32_t repeat);
    static void CreateVibrationEffect(const std::string& function,
                                      const std::vector<java::Arg>& args);
    static void OneShotEffect(std::int64_t milliseconds, std::int32_t amplitude);
};

}  // namespace sr
