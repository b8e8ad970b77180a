// Stand-in for the running activity: each request for the vibrator service gets a fresh one.
package android.app;

import android.os.Vibrator;

public class Activity {
    public Object getSystemService(String name) {
        return "vibrator".equals(name) ? new Vibrator() : null;
    }
}
