// Stand-in for the vibration effects of API level 26 and later: an effect describes itself.
package android.os;

import java.util.Arrays;

public class VibrationEffect {
    public static final int DEFAULT_AMPLITUDE = -1;

    private final String description;

    private VibrationEffect(String description) {
        this.description = description;
    }

    public static VibrationEffect createOneShot(long milliseconds, int amplitude) {
        return new VibrationEffect("oneShot(" + milliseconds + "," + amplitude + ")");
    }

    public static VibrationEffect createWaveform(long[] timings, int repeat) {
        return new VibrationEffect("waveform(" + Arrays.toString(timings) + "," + repeat + ")");
    }

    public static VibrationEffect createWaveform(long[] timings, int[] amplitudes, int repeat) {
        return new VibrationEffect("waveform(" + Arrays.toString(timings) + ","
                + Arrays.toString(amplitudes) + "," + repeat + ")");
    }

    @Override
    public String toString() {
        return description;
    }
}
