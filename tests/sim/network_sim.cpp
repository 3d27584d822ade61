// Simulated network: a connected-state switch and a recorder of HTTPS posts
// that worker threads may call, which a test can hold to stand for a hung request.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include <tlhelp32.h>
#endif

#include "os/controls.h"
#include "os/network.h"
#include "state.h"

namespace {

struct PostRecorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<os::HttpsPost> posts;
    bool hold = false;
    os::HttpsGetResult getAnswer{os::HttpsGetResult::Failure::None, 200, {}};
    std::vector<os::HttpsGet> gets;
    std::vector<std::pair<unsigned, std::uintptr_t>> messages;
    bool refuseMessages = false;
};

// Never destroyed: detached workers may still post while the process exits.
PostRecorder& Recorder() {
    static PostRecorder* recorder = new PostRecorder;
    return *recorder;
}

// Threads of this process besides the one running the tests.
std::size_t OtherThreads() {
    std::size_t threads = 0;
#ifdef _WIN32
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        threads += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
#else
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error))
        ++threads;
#endif
    return threads > 1 ? threads - 1 : 0;
}

// A notice or an update check of the last test still on its way would
// otherwise land in the next one's records. Wine also runs threads of its own
// in every process, and starts some of them only later: a count that holds
// still for a quarter of a second is taken as the system's, not a worker's.
void WaitForWorkers() {
    using Clock = std::chrono::steady_clock;
    static std::size_t own = OtherThreads();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::size_t last = OtherThreads();
    auto steadySince = Clock::now();
    while (last > own && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::size_t count = OtherThreads();
        if (count != last) {
            last = count;
            steadySince = Clock::now();
        } else if (Clock::now() - steadySince > std::chrono::milliseconds(250)) {
            own = count;
        }
    }
}

}  // namespace

namespace sim {

void SetInternetConnected(bool connected) { detail::State().internetConnected = connected; }

void SetLoopbackPortAnswers(std::uint16_t port, bool answers) {
    if (answers) {
        detail::State().answeringPorts.insert(port);
    } else {
        detail::State().answeringPorts.erase(port);
    }
}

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

void SetHttpsGetAnswer(const os::HttpsGetResult& answer) {
    std::lock_guard<std::mutex> lock(Recorder().mutex);
    Recorder().getAnswer = answer;
}

std::vector<os::HttpsGet> HttpsGets() {
    std::lock_guard<std::mutex> lock(Recorder().mutex);
    return Recorder().gets;
}

std::vector<std::pair<unsigned, std::uintptr_t>> TakePostedMessages() {
    std::lock_guard<std::mutex> lock(Recorder().mutex);
    return std::exchange(Recorder().messages, {});
}

bool WaitForPostedMessages(std::size_t count) {
    std::unique_lock<std::mutex> lock(Recorder().mutex);
    return Recorder().changed.wait_for(lock, std::chrono::seconds(10),
                                       [&] { return Recorder().messages.size() >= count; });
}

void RefusePostedMessages(bool refuse) {
    std::lock_guard<std::mutex> lock(Recorder().mutex);
    Recorder().refuseMessages = refuse;
}

namespace detail {

void ResetNetwork() {
    HoldHttpsPosts(false);
    WaitForWorkers();
    std::lock_guard<std::mutex> lock(Recorder().mutex);
    Recorder().posts.clear();
    Recorder().gets.clear();
    Recorder().messages.clear();
    Recorder().getAnswer = os::HttpsGetResult{os::HttpsGetResult::Failure::None, 200, {}};
    Recorder().refuseMessages = false;
}

}  // namespace detail

}  // namespace sim

namespace os {

bool IsInternetConnected() { return sim::detail::State().internetConnected; }

bool LoopbackPortAnswers(std::uint16_t port, std::uint32_t) {
    return sim::detail::State().answeringPorts.count(port) != 0;
}

HttpsGetResult GetHttps(const HttpsGet& request) {
    std::lock_guard<std::mutex> lock(Recorder().mutex);
    Recorder().gets.push_back(request);
    HttpsGetResult answer = Recorder().getAnswer;
    // Like the real reading: chunks of 2048 until the limit is reached or passed.
    const std::size_t chunks = (request.bodyLimit + 2047) / 2048;
    if (answer.body.size() > chunks * 2048) answer.body.resize(chunks * 2048);
    Recorder().changed.notify_all();
    return answer;
}

bool PostToMainWindow(unsigned message, std::uintptr_t value) {
    std::lock_guard<std::mutex> lock(Recorder().mutex);
    if (Recorder().refuseMessages) return false;
    Recorder().messages.emplace_back(message, value);
    Recorder().changed.notify_all();
    return true;
}

bool PostHttps(const HttpsPost& request) {
    std::unique_lock<std::mutex> lock(Recorder().mutex);
    Recorder().posts.push_back(request);
    Recorder().changed.notify_all();
    Recorder().changed.wait(lock, [] { return !Recorder().hold; });
    return true;
}

}  // namespace os
