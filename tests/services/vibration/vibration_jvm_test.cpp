// The vibration bridge against a real Java VM running our stand-ins for the device's classes
// (tests/services/vibration/java): both generations of the vibration API, chosen by the level.
#include <jni.h>

#include <gtest/gtest.h>

#include <string>

#include "game/game_types.h"
#include "platform/engine_types.h"
#include "platform/java.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "services/vibration/vibration.h"

namespace sr {
namespace {

// One VM per process: it cannot be started again once destroyed, so it stays until the end.
JNIEnv& Vm() {
    // The static initialiser runs once, on the first call, and later calls reuse its result. A
    // JNIEnv is valid only on the thread it belongs to, so Vm() must be used from the thread that
    // first called it.
    static JNIEnv* env = [] {
        std::string classPath = std::string("-Djava.class.path=") + STACKRUN_JAVA_CLASSES;
        // The options hold plain pointers, so classPath has to outlive JNI_CreateJavaVM. -Xrs
        // makes the VM use fewer operating system signals, which leaves them to the test process.
        JavaVMOption options[] = {{classPath.data(), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_10;
        args.nOptions = 2;
        args.options = options;
        // An option the VM does not know makes its creation fail instead of being ignored.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* vm = nullptr;
        void* created = nullptr;
        if (JNI_CreateJavaVM(&vm, &created, &args) != JNI_OK) return static_cast<JNIEnv*>(nullptr);
        // The bridge gets the VM as soon as it exists, since the vibration code reaches Java
        // through it.
        java::Bridge::Attach(vm);
        return static_cast<JNIEnv*>(created);
    }();
    return *env;
}

// The VM, the Java static fields and the Vibration handles are shared by all tests in the process,
// so each test has to empty the call record first and release the handles last.
class VibrationJvmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterEngineTypes();
        RegisterGameTypes();
        ASSERT_NE(&Vm(), nullptr) << "the Java VM did not start";
        ASSERT_TRUE(java::Bridge::Attached());
        // The result is dropped on purpose: it clears the calls that an earlier test may have
        // left.
        TakeCalls();
    }
    void TearDown() override { Vibration::ReleaseHandles(); }

    // Writes the static int field that Android code reads as the device's level. Call it before
    // Enable(), because enabling already decides by the level whether to fetch the effect class.
    static void SetApiLevel(int level) {
        JNIEnv& env = Vm();
        jclass version = env.FindClass("android/os/Build$VERSION");
        env.SetStaticIntField(version, env.GetStaticFieldID(version, "SDK_INT", "I"), level);
        env.DeleteLocalRef(version);
    }
    // The vibrator calls since the last take, "number:call;..."
    static std::string TakeCalls() {
        JNIEnv& env = Vm();
        jclass vibrator = env.FindClass("android/os/Vibrator");
        auto text = static_cast<jstring>(env.CallStaticObjectMethod(
            vibrator, env.GetStaticMethodID(vibrator, "takeCalls", "()Ljava/lang/String;")));
        const char* chars = env.GetStringUTFChars(text, nullptr);
        // The text is copied before the characters are released, since the pointer is no longer
        // valid after that.
        std::string calls = chars;
        env.ReleaseStringUTFChars(text, chars);
        env.DeleteLocalRef(text);
        env.DeleteLocalRef(vibrator);
        return calls;
    }
    // Enables a fresh Vibration component, which acquires the shared handles anew.
    Vibration& Enable() {
        Vibration* v = world.CreateObject("Vibration").AddComponent<Vibration>();
        return *v;
    }
    static std::vector<std::string> InfoLines(const LogCapture& log) {
        std::vector<std::string> lines;
        for (const LogLine& line : log.Lines())
            if (line.level == LogLevel::Info) lines.push_back(line.text);
        return lines;
    }

    World world;
};

TEST_F(VibrationJvmTest, AOneShotTakesTheOldCallBelowLevel26AndAnEffectFrom26On) {
    struct Case {
        int level;
        std::string call;
        std::vector<std::string> logged;
    } cases[] = {
        {25, "vibrate(50)", {"one shot start", "Call with default amp"}},
        {26,
         "vibrate(oneShot(50,-1))",
         {"one shot start", "Call with default amp", "got sdk", "call"}},
        {33,
         "vibrate(oneShot(50,-1))",
         {"one shot start", "Call with default amp", "got sdk", "call"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SetApiLevel(c.level);
        Enable();
        // Drops whatever was recorded while enabling, so that only the one-shot call is compared.
        TakeCalls();
        LogCapture log;
        Vibration::CreateOneShot(50);
        std::string calls = TakeCalls();
        // The number in front differs from one vibrator to the next, so only the part after the
        // colon is compared: "4:vibrate(50)" gives "vibrate(50)".
        EXPECT_EQ(calls.substr(calls.find(':') + 1), c.call);
        EXPECT_EQ(InfoLines(log), c.logged);
        EXPECT_TRUE(log.Errors().empty());
        // Below 26 the effect class is never touched, not even on enable.
        EXPECT_EQ(Vibration::vibrationEffectClass.has_value(), c.level >= 26);
        // Releasing the handles empties vibrationEffectClass, so the next case sees only what its
        // own enable has set.
        Vibration::ReleaseHandles();
    }
}

TEST_F(VibrationJvmTest, WaveformsAndQueriesFollowTheLevel) {
    const java::LongArray timings{0, 50, 100};
    const java::IntArray amplitudes{0, 255, 0};
    struct Case {
        int level;
        std::string waveform, waveformWithAmplitudes;
        bool amplitudeControl;
        std::string queries;
    } cases[] = {
        // Below 26 the amplitudes are dropped and amplitude control is not even asked for.
        {25, "vibrate([0, 50, 100],-1)", "vibrate([0, 50, 100],2)", false, "hasVibrator;cancel"},
        {26, "vibrate(waveform([0, 50, 100],-1))", "vibrate(waveform([0, 50, 100],[0, 255, 0],2))",
         true, "hasVibrator;hasAmplitudeControl;cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SetApiLevel(c.level);
        Enable();
        TakeCalls();
        // Removes the number from every call in the list: "4:hasVibrator;4:cancel" becomes
        // "hasVibrator;cancel".
        auto strip = [](std::string calls) {
            std::string out;
            std::size_t start = 0;
            while (start < calls.size()) {
                std::size_t end = calls.find(';', start);
                // The last call may have no semicolon after it. Then end becomes the length of the
                // text and start moves past it, which ends the loop.
                if (end == std::string::npos) end = calls.size();
                std::string one = calls.substr(start, end - start);
                // If a piece has no colon, find gives npos, and npos + 1 wraps round to 0, so the
                // piece is kept whole.
                out += (out.empty() ? "" : ";") + one.substr(one.find(':') + 1);
                start = end + 1;
            }
            return out;
        };
        // A repeat index of -1 means play once. The second waveform passes 2, so its pattern
        // repeats from the third entry.
        Vibration::CreateWaveform(timings, -1);
        EXPECT_EQ(strip(TakeCalls()), c.waveform);
        Vibration::CreateWaveform(timings, amplitudes, 2);
        EXPECT_EQ(strip(TakeCalls()), c.waveformWithAmplitudes);
        EXPECT_TRUE(Vibration::HasVibrator());
        EXPECT_EQ(Vibration::HasAmplituideControl(), c.amplitudeControl);
        Vibration::Cancel();
        // The record holds all three calls since the last take. At level 25 hasAmplitudeControl is
        // missing, so the false above was answered without asking the device.
        EXPECT_EQ(strip(TakeCalls()), c.queries);
        Vibration::ReleaseHandles();
    }
}

TEST_F(VibrationJvmTest, ALaterEnableReplacesTheSharedVibrator) {
    SetApiLevel(26);
    Enable();
    Vibration::CreateOneShot(10);
    std::string first = TakeCalls();
    Enable();
    Vibration::CreateOneShot(10);
    std::string second = TakeCalls();
    // stoi reads the number before the colon, which tells the vibrators apart.
    int firstNumber = std::stoi(first.substr(0, first.find(':')));
    int secondNumber = std::stoi(second.substr(0, second.find(':')));
    // One more than before means that the second enable fetched exactly one new vibrator and that
    // the later call went to it.
    EXPECT_EQ(secondNumber, firstNumber + 1);
    EXPECT_EQ(Vibration::defaultAmplitude, -1);
}

TEST_F(VibrationJvmTest, AFailureOnTheJavaSideIsLoggedAndNothingElseHappens) {
    JNIEnv& env = Vm();
    jclass player = env.FindClass("com/stackrun/engine/GamePlayer");
    jfieldID field = env.GetStaticFieldID(player, "currentActivity", "Landroid/app/Activity;");
    // The activity is kept so that it can be put back at the end. The field is static in the
    // shared VM, and later tests need it to get a vibrator.
    jobject activity = env.GetStaticObjectField(player, field);
    env.SetStaticObjectField(player, field, nullptr);  // no running activity

    LogCapture log;
    Enable();
    // The missing activity is reported once, while enabling. The calls below must cope with the
    // absent vibrator.
    EXPECT_EQ(log.Errors().size(), 1u);
    Vibration::CreateOneShot(50);  // no vibrator: nothing to call, nothing thrown
    EXPECT_FALSE(Vibration::HasVibrator());
    // An empty record shows that no vibrator method was reached on the Java side.
    EXPECT_EQ(TakeCalls(), "");

    env.SetStaticObjectField(player, field, activity);
    env.DeleteLocalRef(activity);
    env.DeleteLocalRef(player);
}

}  // namespace
}  // namespace sr
