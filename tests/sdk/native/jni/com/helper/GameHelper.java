package com.helper;

// Stands in for the app's native helper in the JNI bridge's test: records every call with its
// arguments, in order, and answers the two test-id queries.
public final class GameHelper {
    private static final StringBuilder calls = new StringBuilder();
    public static boolean failNext = false;

    private static void record(String line) {
        calls.append(line).append('\n');
        if (failNext) {
            failNext = false;
            throw new IllegalStateException("asked to fail");
        }
    }

    public static String calls() {
        return calls.toString();
    }

    public static void authenLeaderboard(String id) { record("authenLeaderboard " + id); }
    public static void SubmitScore(int score, String id) { record("SubmitScore " + score + " " + id); }
    public static void ShowLeaderboard() { record("ShowLeaderboard"); }
    public static void ShareText(String text) { record("ShareText " + text); }
    public static void ShareFBImage(String path, String url, String title) {
        record("ShareFBImage " + path + " " + url + " " + title);
    }
    public static String GetDeviceTestAdmob() { record("GetDeviceTestAdmob"); return "admob-id"; }
    public static String GetDeviceTestFb() { record("GetDeviceTestFb"); return ""; }
}
