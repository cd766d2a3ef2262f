// The console client's own options for TLS and proxies, through a pipe, against the loopback server.
#ifdef QUORIX_CONSOLE

#include <gtest/gtest.h>

#include <filesystem>

#include "quorix/base/WireText.h"
#include "testkit/Certificates.h"
#include "testkit/LoopbackServer.h"
#include "testkit/TemporaryFolder.h"
#include "tests/real/Loopback.h"
#include "tests/real/Servers.h"
#include "tests/real/net/Peer.h"
#include "tests/real/net/RunUntil.h"

namespace quorix::real {
namespace {

using namespace testkit;

class ConsoleClient : public ::testing::Test {
protected:
    ConsoleClient() { server->AddAccount(u"juliet", {u"secret"}); }

    void Secure() {
        server->UseCertificate(TextFromUtf8(identity.SaveCertificate(folder.Path())),
                               TextFromUtf8(identity.SaveKey(folder.Path())));
    }

    // What it printed until it ended; with `typed`, on a terminal where that is typed.
    std::string Run(const std::vector<std::string>& options, const std::string& typed = "") {
        ProcessSetup setup;
        setup.command = {QUORIX_CONSOLE, "--server", "localhost", "--port", std::to_string(server->Start())};
        setup.command.insert(setup.command.end(), {"--user", "juliet", "--password", "secret", "--xml"});
        setup.command.insert(setup.command.end(), options.begin(), options.end());
        if (!typed.empty()) setup.command = {"script", "-qec", Quoted(setup.command), "/dev/null"};
        setup.folder = folder.Path().string();
        setup.input = folder.Write("input", typed.empty() ? "/quit\n" : typed);
        setup.log = folder.Write("console.log", "");
        Process console(setup);
        EXPECT_TRUE(RunUntil([&] { return !console.Running(); }, 20));
        return folder.Read("console.log");
    }

    static std::string Quoted(const std::vector<std::string>& words) {
        std::string line;
        for (const std::string& word : words) line += "'" + word + "' ";
        return line;
    }

    static bool LoggedIn(const std::string& output) { return output.find("Logged in") != std::string::npos; }
    static bool Says(const std::string& output, const char* text) {
        return output.find(text) != std::string::npos;
    }

    TemporaryFolder folder;
    Identity authority = Authority("The authority of these tests");
    Identity identity = IssuedBy(authority, {});
    std::shared_ptr<LoopbackServer> server = LoopbackServer::Create();
};

TEST_F(ConsoleClient, TrustsWhatTheGivenAuthoritySigned) {
    Secure();
    std::string output = Run({"--tls", "--ca", authority.SaveCertificate(folder.Path())});
    EXPECT_TRUE(LoggedIn(output)) << output;
    EXPECT_TRUE(Says(output, "CN=localhost, issued by CN=The authority of these tests: ok")) << output;
}

TEST_F(ConsoleClient, RefusesAnUntrustedServerBeforeItSendsAnythingSecret) {
    Secure();
    std::string output = Run({"--tls"});
    EXPECT_FALSE(LoggedIn(output)) << output;
    EXPECT_TRUE(Says(output, "unable to get local issuer certificate")) << output;
    EXPECT_FALSE(Says(output, "jabber:iq:auth")) << output;
    EXPECT_TRUE(LoggedIn(Run({"--tls", "--insecure"})));
}

TEST_F(ConsoleClient, AsksOnATerminalBeforeItGoesOn) {
    Secure();
    for (const char* answer : {"y", "n"}) {
        std::string output = Run({"--tls"}, answer + std::string("\n/quit\n"));
        EXPECT_TRUE(Says(output, "Go on all the same?")) << output;
        EXPECT_EQ(LoggedIn(output), *answer == 'y') << output;
        EXPECT_EQ(Says(output, "jabber:iq:auth"), *answer == 'y') << output;
    }
}

TEST_F(ConsoleClient, GoesThroughASocksProxyAndKeepsItsPasswordToItself) {
    if (!std::filesystem::exists("/usr/bin/microsocks")) return SkipOrFail("needs /usr/bin/microsocks");
    int port = FreePort();
    std::string own = std::to_string(port);
    Peer proxy(folder, port, {"microsocks", "-i", "127.0.0.1", "-p", own, "-u", "joe", "-P", "hidden"});
    std::string output = Run({"--proxy", "socks5://joe:hidden@127.0.0.1:" + own, "--remote-dns"});
    EXPECT_TRUE(LoggedIn(output)) << output;
    EXPECT_FALSE(Says(output, "hidden")) << output;
}

TEST_F(ConsoleClient, KnowsAProxysAddressWhenItSeesOne) {
    for (const char* wrong : {"socks4://h:1", "socks5://h", "socks5://h:0", "socks5://h:65536", "socks5://:1",
                              "socks5://joe@h:1", "http://joe:pw@h:1", "http://h:1x", "h:1"}) {
        EXPECT_TRUE(Says(Run({"--proxy", wrong}), "no address of a proxy")) << wrong;
    }
}

}  // namespace
}  // namespace quorix::real

#endif
