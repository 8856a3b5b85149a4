#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace marlowen {

enum class ReadWhich { Primary, Clipboard };

// A forced capture's read of the selection, asked of the thread that owns the desktop's
// connection. Every ask carries a number, and an answer counts only for the ask it was made
// for: a read that finished late for an earlier ask (one whose wait ran out) is never taken as
// the answer to a later one. Once the connection is lost, asks end at once with nothing, so
// that the shortcut does not wait for an answer that cannot come. Safe to use from any thread.
class ForcedRead {
  public:
    struct Asked {
        std::uint64_t number = 0;
        ReadWhich which = ReadWhich::Primary;
    };
    enum class Outcome { Answered, TimedOut, Lost };
    struct Result {
        Outcome outcome = Outcome::TimedOut;
        std::optional<std::string> text;  // when answered: the selection's text, if any
    };

    // Asking side: a new read; its number, or nothing once the connection is lost. It replaces
    // an ask that nobody took yet.
    std::optional<std::uint64_t> ask(ReadWhich which);
    // Asking side: waits up to `wait` for the answer to ask `number`. An ask that times out is
    // withdrawn when nobody took it yet.
    Result wait(std::uint64_t number, std::chrono::milliseconds wait);

    // Connection's side: the ask waiting for a read, taken once.
    std::optional<Asked> take();
    // Connection's side: the text read for ask `number`; dropped unless that is still the ask
    // being waited for.
    void answer(std::uint64_t number, std::optional<std::string> text);
    // Connection's side: the connection is gone for good; every wait ends now, every later ask
    // at once.
    void lost();
    bool is_lost() const;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_answered;
    std::uint64_t m_last = 0;        // the number of the latest ask
    std::optional<Asked> m_pending;  // asked, not yet taken
    std::uint64_t m_answer_for = 0;  // the ask the answer below belongs to; 0 for none
    std::optional<std::string> m_answer;
    bool m_lost = false;
};

}  // namespace marlowen
