/*
 * Hands finished results from worker threads to the window through one map behind one mutex: a
 * result goes in under a fresh token and leaves when that token is presented or the store is
 * cleared.
 */
#include "notify/update_results.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

struct UpdateResults {
    std::mutex mutex;
    std::map<std::uintptr_t, UpdateCheckResult> kept;
    std::uintptr_t lastToken = 0;
};

// Never destroyed: a detached worker may still finish while the process exits.
UpdateResults& Results() {
    static UpdateResults* results = new UpdateResults;
    return *results;
}

}  // namespace

std::uintptr_t KeepUpdateResult(UpdateCheckResult result) {
    UpdateResults& r = Results();
    const std::lock_guard<std::mutex> lock(r.mutex);
    // Incremented before use, so the first token is 1.
    const std::uintptr_t token = ++r.lastToken;
    r.kept.emplace(token, std::move(result));
    return token;
}

std::optional<UpdateCheckResult> TakeUpdateResult(std::uintptr_t token) {
    UpdateResults& r = Results();
    const std::lock_guard<std::mutex> lock(r.mutex);
    const auto found = r.kept.find(token);
    if (found == r.kept.end()) return std::nullopt;
    // Moved out before the erase, which destroys the map's copy.
    UpdateCheckResult result = std::move(found->second);
    r.kept.erase(found);
    return result;
}

bool IsUpdateResultKept(std::uintptr_t token) {
    UpdateResults& r = Results();
    const std::lock_guard<std::mutex> lock(r.mutex);
    return r.kept.count(token) != 0;
}

void DropUpdateResults() {
    UpdateResults& r = Results();
    const std::lock_guard<std::mutex> lock(r.mutex);
    // The token counter is left alone, so a result kept after this does not reuse the token of one
    // dropped here.
    r.kept.clear();
}
