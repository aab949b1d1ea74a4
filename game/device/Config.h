#pragma once
#include <string>

/// The build constants. Each is read from the build settings (engine::Settings: the member of
/// that exact name in assets/config.json, or in the --config file laid over it) and falls back
/// to the value below when the member is absent or of another type (one log line per name).
/// The app sets the settings once before any game code runs, so every value is fixed for the
/// run. Main thread only.
class Config {
  public:
    /// Banner position passed to the banner requests: "TOP" or "BOTTOM". Default "BOTTOM".
    static std::string STRBANNER();
    /// Ad test switch: 1 registers and logs test devices and logs load errors. Default 0.
    static int MODE_TEST();
    /// First ad network: application id and the banner, interstitial and rewarded units.
    static std::string ADMOB_ID_APP();
    static std::string ADMOB_BANNER();
    static std::string ADMOB_FULL();
    static std::string ADMOB_REWARD();
    /// Second ad network: banner, interstitial and rewarded placements (rewarded empty).
    static std::string FB_BANNER();
    static std::string FB_FULL();
    static std::string FB_REWARD();
    /// Game id at the third, video-only ad network.
    static std::string VIDEO_ID_APP();
    /// Address of the realtime database holding the remote ad settings.
    static std::string FIREBASE_URL();
    /// The game's store page: opened by the rate buttons, shared by the share buttons.
    static std::string LINK_APP();
    /// The game's display name, the title of a screenshot share. Default "Vormix".
    static std::string NAME_APP();
    /// Day of the year bounding the other-games list's wait for the go-ahead. Default 262.
    static int DAY_RW_END();
    /// The game's id at the maker's web service.
    static std::string GAMEID();
    /// The build's version number sent to the web service. Default 103.
    static int VERSION();
    /// The platform sent to the web service. Default "ANDROID".
    static std::string PLATFORM();
    /// Leaderboard id for sign-in and score submission.
    static std::string LEADER_ID();
    /// Host name of the maker's payment service (the show check and the server dialogs' request).
    /// Default empty: no such service, so neither request is sent.
    static std::string PAYMENT_HOST();
    /// Host name of the maker's mini-game service (the other-games list). Default empty: none.
    static std::string MINIGAME_HOST();
    /// Port of both service hosts. Default 7982.
    static int SERVICE_PORT();
};
