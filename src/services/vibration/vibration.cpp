/*
 * Vibrates an Android device through its Java vibrator service, or uses a replaceable backend for
 * some operations when no Java bridge is attached. OnEnable fills the static handles that the
 * device operations need, so it has to run before they have an effect; ReleaseHandles empties
 * them. Vibrating calls then choose by SDK level: below kEffectApiLevel they use the old vibrate
 * call, and from that level on they build a VibrationEffect and play it. One-shots are also
 * recorded on both paths.
 */
#include "services/vibration/vibration.h"

#include <string>

#include "platform/log.h"

namespace sr {

namespace {

// The backend is owned here and may be null, in which case desktop calls play nothing and
// HasVibrator answers false.
struct DesktopState {
    std::unique_ptr<VibrationBackend> backend;
    VibrationRecorder recorder;
};
// A function-local static is built at first use, so callers do not depend on the order in which
// source files are initialised.
DesktopState& Desktop() {
    static DesktopState state;
    return state;
}

// Runs a Java-side step; a failure there is logged and ends the operation.
template <class Fn>
void OnJavaSide(const char* operation, Fn&& fn) {
    // Only JavaException is caught; other exceptions reach the caller. Results that fn had not yet
    // set keep their starting value, so a failed HasVibrator query answers false.
    try {
        fn();
    } catch (const java::JavaException& e) {
        Log::Error(std::string(">>> Vibration.") + operation + ": " + e.what());
    }
}

}  // namespace

// --- public operations

void Vibration::CreateOneShot(std::int64_t milliseconds) {
    Log::Info("one shot start");
    Log::Info("Call with default amp");
    // Recorded before the bridge check, so the recorder sees the request even when nothing can
    // vibrate.
    Desktop().recorder.OneShot(milliseconds, DefaultAmplitude);
    if (!java::Bridge::Attached()) {
        if (Desktop().backend) Desktop().backend->OneShot(milliseconds, DefaultAmplitude);
        return;
    }
    OnJavaSide("CreateOneShot", [&] {
        if (getSDKInt() < kEffectApiLevel) {
            OldVibrate(milliseconds);
            return;
        }
        // This is defaultAmplitude, read from Android in OnEnable, and not the DefaultAmplitude
        // constant given to the recorder and backend above.
        OneShotEffect(milliseconds, defaultAmplitude);
    });
}

void Vibration::CreateOneShot(std::int64_t milliseconds, std::int32_t amplitude) {
    Desktop().recorder.OneShot(milliseconds, amplitude);
    if (!java::Bridge::Attached()) {
        if (Desktop().backend) Desktop().backend->OneShot(milliseconds, amplitude);
        return;
    }
    // Needs no SDK check here: OneShotEffect makes its own and drops the amplitude on old devices.
    OnJavaSide("CreateOneShot", [&] { OneShotEffect(milliseconds, amplitude); });
}

void Vibration::CreateWaveform(const java::LongArray& timings, std::int32_t repeat) {
    // Waveforms have no desktop path, so without a bridge they are neither played nor recorded.
    if (!java::Bridge::Attached()) return;
    OnJavaSide("CreateWaveform", [&] {
        if (getSDKInt() < kEffectApiLevel) {
            OldVibrate(timings, repeat);
            return;
        }
        CreateVibrationEffect("createWaveform", {timings, repeat});
    });
}

void Vibration::CreateWaveform(const java::LongArray& timings, const java::IntArray& amplitudes,
                               std::int32_t repeat) {
    if (!java::Bridge::Attached()) return;
    OnJavaSide("CreateWaveform", [&] {
        if (getSDKInt() < kEffectApiLevel) {
            OldVibrate(timings, repeat);  // the old API has no amplitudes
            return;
        }
        CreateVibrationEffect("createWaveform", {timings, amplitudes, repeat});
    });
}

bool Vibration::HasVibrator() {
    if (!java::Bridge::Attached()) return Desktop().backend != nullptr;
    bool has = false;
    OnJavaSide("HasVibrator", [&] {
        if (!vibrator.IsNull()) has = vibrator.CallBool("hasVibrator");
    });
    return has;
}

bool Vibration::HasAmplituideControl() {
    if (!java::Bridge::Attached()) return false;
    bool has = false;
    OnJavaSide("HasAmplituideControl", [&] {
        // Android gained hasAmplitudeControl together with VibrationEffect, so older devices get
        // false without the call.
        if (getSDKInt() < kEffectApiLevel) return;
        if (!vibrator.IsNull()) has = vibrator.CallBool("hasAmplitudeControl");
    });
    return has;
}

void Vibration::Cancel() {
    if (!java::Bridge::Attached()) {
        if (Desktop().backend) Desktop().backend->Cancel();
        return;
    }
    OnJavaSide("Cancel", [&] {
        if (!vibrator.IsNull()) vibrator.Call("cancel");
    });
}

// --- lifecycle

void Vibration::Awake() {
    GetWorld().DontDestroyOnLoad(Object());
}

void Vibration::OnEnable() {
    if (!java::Bridge::Attached()) return;
    OnJavaSide("OnEnable", [] {
        // Each step needs the one before: the class gives the activity, and the activity gives the
        // vibrator. If one throws, the later handles stay as they were.
        playerClass.emplace(kPlayerClass);
        currentActivity = playerClass->GetStaticObject("currentActivity", "android.app.Activity");
        vibrator = currentActivity.CallObject("getSystemService", "java.lang.Object",
                                              {std::string("vibrator")});
        // VibrationEffect does not exist on older devices, and looking it up there would throw.
        // Its handle is left unset, which CreateVibrationEffect checks.
        if (getSDKInt() < kEffectApiLevel) return;
        vibrationEffectClass.emplace("android.os.VibrationEffect");
        defaultAmplitude = vibrationEffectClass->GetStaticInt("DEFAULT_AMPLITUDE");
    });
}

// --- internal operations

std::int32_t Vibration::getSDKInt() {
    // Not cached: asked on every call that needs it. The class handle goes when this returns,
    // also when the read throws.
    java::Class version("android.os.Build$VERSION");
    return version.GetStaticInt("SDK_INT");
}

void Vibration::OldVibrate(std::int64_t milliseconds) {
    if (!vibrator.IsNull()) vibrator.Call("vibrate", {milliseconds});
}

void Vibration::OldVibrate(const java::LongArray& pattern, std::int32_t repeat) {
    if (!vibrator.IsNull()) vibrator.Call("vibrate", {pattern, repeat});
}

void Vibration::OneShotEffect(std::int64_t milliseconds, std::int32_t amplitude) {
    if (getSDKInt() < kEffectApiLevel) {
        OldVibrate(milliseconds);
        return;
    }
    Log::Info("got sdk");
    CreateVibrationEffect("createOneShot", {milliseconds, amplitude});
}

// Calls a static factory of VibrationEffect by name and plays the result. The arguments must match
// the Java signature in order and type: createOneShot takes a long and an int, hence the 64-bit
// duration and 32-bit amplitude.
void Vibration::CreateVibrationEffect(const std::string& function,
                                      const std::vector<java::Arg>& args) {
    Log::Info("call");
    if (!vibrationEffectClass || vibrator.IsNull()) return;
    java::Object effect =
        vibrationEffectClass->CallStaticObject(function, "android.os.VibrationEffect", args);
    vibrator.Call("vibrate", {effect});
}

// --- desktop backend and recorder

void Vibration::SetBackend(std::unique_ptr<VibrationBackend> backend) {
    Desktop().backend = std::move(backend);
}

const VibrationRecorder& Vibration::Recorded() {
    return Desktop().recorder;
}

void Vibration::ClearRecorded() {
    Desktop().recorder.Clear();
}

// Device calls do nothing after this until OnEnable fills the handles again. The desktop backend
// and the recorder are kept.
void Vibration::ReleaseHandles() {
    playerClass.reset();
    vibrator = {};
    currentActivity = {};
    vibrationEffectClass.reset();
    defaultAmplitude = 0;
}

}  // namespace sr
