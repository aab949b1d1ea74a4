#pragma once
// How the autopilot plays: its two styles and the numbers that make them.

namespace app {

/// How the autopilot plays.
enum class AutopilotStyle {
    /// `--autoplay`: looks every frame, reacts at once, aims true, continues by video.
    Demo,
    /// `--autoplay-human`: a reasonable newcomer: looks about every 83 ms, acts about 150 ms
    /// after it looked, aims with a little error, declines the continue video, and from a
    /// fresh install plays its first round before touching anything else; it lets a coin lie
    /// while a ball is about to come down and keeps a wide berth from balls bouncing nearby.
    Human,
};

/// The numbers that make a style.
struct AutopilotTuning {
    double lookSeconds = 0;   ///< time between two looks at the field
    double reactSeconds = 0;  ///< delay from a look to acting on it
    double aimError = 0;      ///< standard deviation of the aim, world units
    double fingerSpeed = 40;  ///< fastest the finger slides, world units per second
    double horizon = 1.6;     ///< how far ahead the balls' flights are predicted, seconds
    double margin = 0.06;     ///< air kept between a ball and the car, world units
    /// Air the bot likes to keep between any ball and the car over the time it could not
    /// react in, world units, and the cost per unit short of it against a unit of aim.
    double clearanceWanted = 0.35;
    double clearanceCost = 4;
    double tapSeconds = 0.12;  ///< time between two taps on controls
    /// A coin is fetched only when no ball comes low over the car within this many seconds
    /// (0: when every ball is above that height now).
    double coinCalmSeconds = 0;
    bool continueByVideo = true;
    bool firstRoundAtOnce = false;

    static AutopilotTuning For(AutopilotStyle style);
};

}  // namespace app
