// Stand-in for the engine's player class on the device, which holds the running activity.
package com.stackrun.engine;

import android.app.Activity;

public class GamePlayer {
    public static Activity currentActivity = new Activity();
}
