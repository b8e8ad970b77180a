// Stand-in for the vibrator service: every call is written to one shared log the test reads,
// tagged with the vibrator's number, so a test can tell which vibrator was used.
package android.os;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

public class Vibrator {
    public static final List<String> calls = new ArrayList<>();
    public static boolean amplitudeControl = true;
    private static int made = 0;

    private final int number;

    public Vibrator() {
        number = ++made;
    }

    private void record(String call) {
        calls.add(number + ":" + call);
    }

    public static String takeCalls() {
        String all = String.join(";", calls);
        calls.clear();
        return all;
    }

    public boolean hasVibrator() {
        record("hasVibrator");
        return true;
    }

    public boolean hasAmplitudeControl() {
        record("hasAmplitudeControl");
        return amplitudeControl;
    }

    public void cancel() {
        record("cancel");
    }

    public void vibrate(long milliseconds) {
        record("vibrate(" + milliseconds + ")");
    }

    public void vibrate(long[] pattern, int repeat) {
        record("vibrate(" + Arrays.toString(pattern) + "," + repeat + ")");
    }

    public void vibrate(VibrationEffect effect) {
        record("vibrate(" + effect + ")");
    }
}
