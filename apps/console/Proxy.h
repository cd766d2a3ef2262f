// A proxy as the command line names it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quorix/session/cSession.h"

namespace quorix::console {

struct Proxy {
    eProxyType type = KV_NoProxy;
    std::string user;
    std::string password;
    std::string host;
    std::uint16_t port = 0;
};

// Reads "socks5://USER:PASSWORD@HOST:PORT" (without the part before the "@" when there is no login) and
// "http://HOST:PORT". What has a meaning in an address is written as in every address: "%40" is an "@".
std::optional<Proxy> ParseProxy(const std::string& text);

}  // namespace quorix::console
