#pragma once

/// What the play field needs of the background picture, in one place: the camera size that
/// fits it to the screen and its half widths. When the scene has no background (a test field,
/// a bare scene) the main camera's view stands in for it.
struct BackGroundFit {
    /// The camera half-height that fits the background to the screen (stretching the
    /// background); the main camera's current half-height without a background.
    static float SizeCamera();
    /// Half the background's width in world units after the fit: its sprite's bounds width ×
    /// 0.5 × its local x scale. Without a background: half the camera view's width.
    static float HalfWidth();
    /// Half the width of the background's drawn bounds. Without one: half the view's width.
    static float DrawnHalfWidth();
    /// Shows a randomly chosen background picture; nothing without a background.
    static void ShowRandom();
};
