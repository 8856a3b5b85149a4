#include "watcher/watcher_skeleton.hpp"

#include <mutex>
#include <thread>

#include "watcher/capture_channel.hpp"
#include "watcher/capture_worker.hpp"
#include "watcher/gesture_hooks.hpp"

namespace marlowen {
namespace {

// Both threads live from start() to stop(): the gesture source's, which only queues requests,
// and the capture thread, which owns the capture sources and handles one request at a time.
class SkeletonWatcher final : public SelectionWatcher {
  public:
    SkeletonWatcher(WatcherSetup setup, std::unique_ptr<WatcherBackend> backend)
        : m_setup(std::move(setup)), m_backend(std::move(backend)) {}
    ~SkeletonWatcher() override { stop(); }

    void start() override {
        std::lock_guard lock(m_mutex);
        if (m_started) return;
        m_started = true;
        m_channel.open();
        m_capture_thread = std::jthread([this](std::stop_token stop) { capture_loop(stop); });
        m_backend->start_gestures(gesture_hooks(
            m_setup, m_channel, [this](ScreenPoint point) { return m_backend->over_card(point); },
            [this] { return m_backend->double_click_time(); }));
    }

    void request_forced_capture() override { m_channel.send(CaptureRequest{CaptureKind::Forced}); }

    void stop() override {
        std::lock_guard lock(m_mutex);
        // Gestures first, so that nothing queues a request the worker will never take.
        m_backend->stop_gestures();
        if (m_capture_thread.joinable()) {
            m_capture_thread.request_stop();
            m_channel.close();
            m_capture_thread.join();
        }
        m_channel.close();
    }

  private:
    void capture_loop(std::stop_token stop) {
        std::unique_ptr<CaptureSources> sources = m_backend->open_capture_sources();
        if (!sources) {
            m_channel.close();
            return;
        }
        CaptureWorker worker(m_setup.browsers_allowed, m_setup.shell, m_setup.clock, *sources);
        worker.run(m_channel, stop);
    }

    WatcherSetup m_setup;
    std::unique_ptr<WatcherBackend> m_backend;
    std::mutex m_mutex;  // start and stop
    bool m_started = false;
    CaptureChannel m_channel;
    std::jthread m_capture_thread;
};

}  // namespace

std::unique_ptr<SelectionWatcher> make_selection_watcher(WatcherSetup setup,
                                                         std::unique_ptr<WatcherBackend> backend) {
    return std::make_unique<SkeletonWatcher>(std::move(setup), std::move(backend));
}

}  // namespace marlowen
