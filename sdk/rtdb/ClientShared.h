#pragma once
// What both backends of the realtime database's client compute alike. Included by the client's
// sources only.
#include <algorithm>
#include <random>
#include <string>

#include "sdk/rtdb/Client.h"

namespace sdk::rtdb::detail {

/// The REST address of the node at `path`.
inline std::string NodeUrl(const ClientSettings& s, const std::string& path) {
    return s.url + "/" + path + ".json";
}

/// The wait before reconnect number `attempt` (0: the first after a good event):
/// min(max, first·2^attempt), scaled by a draw from 0.5 to 1.
inline double BackoffSeconds(const ClientSettings& s, int attempt, std::mt19937& jitter) {
    double wait = s.backoffFirst;
    for (int i = 0; i < attempt && wait < s.backoffMax; ++i) wait *= 2;
    wait = std::min(wait, s.backoffMax);
    std::uniform_real_distribution<double> share(0.5, 1.0);
    return wait * share(jitter);
}

}  // namespace sdk::rtdb::detail
