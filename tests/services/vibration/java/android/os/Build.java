// Stand-in for the device's build information: the API level is set by the test.
package android.os;

public class Build {
    public static class VERSION {
        public static int SDK_INT = 26;
    }
}
