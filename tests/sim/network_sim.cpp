// Simulated network: a connected-state switch and a recorder of HTTPS posts
// that worker threads may call, which a test can hold to stand for a hung request.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "os/network.h"
#include "state.h"

namespace {

struct PostRecorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<os::HttpsPost> posts;
    bool hold = false;
};

// Never destroyed: detached workers may still post while the process exits.
PostRecorder& Recorder() {
    static PostRecorder* recorder = new PostRecorder;
    return *recorder;
}

}  // namespace

namespace sim {

void SetInternetConnected(bool connected) { detail::State().internetConnected = connected; }

std::vector<os::HttpsPost> HttpsPosts() {
    std::lock_guard<std::mutex> lock(Recorder().mutex);
    return Recorder().posts;
}

void HoldHttpsPosts(bool hold) {
    {
        std::lock_guard<std::mutex> lock(Recorder().mutex);
        Recorder().hold = hold;
    }
    Recorder().changed.notify_all();
}

bool WaitForHttpsPosts(std::size_t count) {
    std::unique_lock<std::mutex> lock(Recorder().mutex);
    return Recorder().changed.wait_for(lock, std::chrono::seconds(10),
                                       [&] { return Recorder().posts.size() >= count; });
}

namespace detail {

void ResetNetwork() {
    HoldHttpsPosts(false);
    std::lock_guard<std::mutex> lock(Recorder().mutex);
    Recorder().posts.clear();
}

}  // namespace detail

}  // namespace sim

namespace os {

bool IsInternetConnected() { return sim::detail::State().internetConnected; }

bool PostHttps(const HttpsPost& request) {
    std::unique_lock<std::mutex> lock(Recorder().mutex);
    Recorder().posts.push_back(request);
    Recorder().changed.notify_all();
    Recorder().changed.wait(lock, [] { return !Recorder().hold; });
    return true;
}

}  // namespace os
