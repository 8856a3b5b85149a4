#pragma once

#include "account/services.hpp"

namespace marlowen {

// The sign-in listener: a TCP socket on 127.0.0.1 only, on a port the system picks.
class PosixLoopback final : public Loopback {
  public:
    std::expected<std::unique_ptr<CallbackListener>, std::string> listen() override;
};

}  // namespace marlowen
