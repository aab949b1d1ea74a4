#pragma once
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/tasks/Task.h"
#include "game/core/PrefKeys.h"
#include "game/core/Singleton.h"

/// One of the maker's other games, as the list reply names it.
struct ModelApp {
    std::string link;  ///< download link ("linkdown")
    std::string img;   ///< picture URL ("linkpic")
    std::string name;  ///< display name ("name")
};

/// The list of the maker's other games, fetched once per run at start from the mini-game
/// service. Until the list has been requested once on this device, a request made on a day of
/// the year up to DAY_RW_END + 6 first asks the payment service for the go-ahead ("status" 1).
/// Every failure (no service host, network, HTTP status, a reply of the wrong shape) leaves the
/// list empty for the run, silently. Once the list is in, its pictures are asked of the image
/// cache (ImageLoader), so the buttons built at game over find them on disk. Main thread only.
class OtherApp : public Singleton<OtherApp> {
  public:
    /// The fetched games, in reply order.
    std::vector<ModelApp> listApp;
    /// True while a fetch runs.
    bool isProcessing = false;
    /// The most games kept from a list reply: the row shows a handful, and each game's picture
    /// is a download; the rest of a longer list is dropped.
    static constexpr size_t MAX_APPS = 10;
    /// Preference key (int): 1 once the list has been requested on this device.
    static inline const std::string KEYSHOWAPP{PrefKeys::KEY_SHOW_APP.name};

    /// Starts a fetch (the show check first when checkRequestShow) unless one runs.
    void ProcessOtherApp();
    /// False once "_key_show_app" is 1; otherwise checkInWeek().
    bool checkRequestShow();
    /// True when today's day of the year minus DAY_RW_END is below 7.
    bool checkInWeek();
    /// "status" of a show-check reply as a whole number: a number or a numeric string,
    /// truncated; 0 when missing, of another type or not a finite number.
    static int ReadStatus(const nlohmann::json& reply);
    /// The games of a list reply in order, at most MAX_APPS; none when "list" is not an array.
    /// Entries that are not objects are skipped; a field that is not a string stays empty.
    static std::vector<ModelApp> ReadList(const nlohmann::json& reply);

    void Start() override;
    std::string_view TypeName() const override { return "OtherApp"; }
    void DumpState(nlohmann::json& out) const override;

  private:
    engine::Task ShowCheck();
    engine::Task ListRequest();
};
