/*
 * Checks that one-shot vibrations are recorded and logged, and that they reach a backend only
 * while one is set. Recorder and backend are static state behind Vibration, so the test clears the
 * one and resets the other itself.
 */
#include "services/vibration/vibration.h"

#include <gtest/gtest.h>

#include "platform/log.h"

namespace sr {
namespace {

class CountingBackend : public VibrationBackend {
  public:
    explicit CountingBackend(int& count) : count_(count) {}
    void OneShot(std::int64_t, std::int32_t) override { ++count_; }

  private:
    // Refers to the test's own variable, since SetBackend takes ownership of this object.
    int& count_;
};

TEST(Vibration, OneShotIsRecordedLoggedAndPassedToTheBackend) {
    Vibration::ClearRecorded();
    int buzzed = 0;
    Vibration::SetBackend(std::make_unique<CountingBackend>(buzzed));
    LogCapture log;
    Vibration::CreateOneShot(50);
    Vibration::CreateOneShot(80, 200);
    Vibration::SetBackend(nullptr);
    Vibration::CreateOneShot(50);
    // Three calls, two buzzes: the last follows SetBackend(nullptr).
    EXPECT_EQ(buzzed, 2);
    EXPECT_EQ(
        Vibration::Recorded().Pulses(),
        (std::vector<VibrationPulse>{
            {50, Vibration::DefaultAmplitude}, {80, 200}, {50, Vibration::DefaultAmplitude}}));
    EXPECT_TRUE(log.HasInfo("one shot start"));
    EXPECT_TRUE(log.HasInfo("Call with default amp"));
    Vibration::ClearRecorded();
    EXPECT_EQ(Vibration::RecordedCount(), 0);
}

}  // namespace
}  // namespace sr
