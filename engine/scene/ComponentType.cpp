/*
 * Numbers each queried class and caches cast results in a table under that number.
 */
#include "engine/scene/ComponentType.h"

namespace engine {

size_t ComponentType::NextQueryIndex() {
    static size_t next = 0;
    return next++;
}

bool ComponentType::Learn(size_t query, bool yes) const {
    // Skipped slots stay UNKNOWN until asked.
    if (answers_.size() <= query) answers_.resize(query + 1, UNKNOWN);
    answers_[query] = yes ? YES : NO;
    return yes;
}

}  // namespace engine
