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

    // What it printed until it ended; `input` reaches it by a pipe.
    std::string Run(const std::vector<std::string>& options, const std::string& input = "") {
        return OutputOf(Command(options), input);
    }
    // The same on a terminal, where `input` is typed.
    std::string RunOnTerminal(const std::vector<std::string>& options, const std::string& input) {
        return OutputOf({"script", "-qec", Quoted(Command(options)), "/dev/null"}, input);
    }

    std::vector<std::string> Command(const std::vector<std::string>& options) {
        std::vector<std::string> words = {
            QUORIX_CONSOLE, "--server", "localhost",  "--port", std::to_string(server->Start()),
            "--user",       "juliet",   "--password", "secret", "--xml"};
        words.insert(words.end(), options.begin(), options.end());
        return words;
    }
    std::string OutputOf(const std::vector<std::string>& command, const std::string& input) {
        ProcessSetup setup;
        setup.command = command;
        setup.folder = folder.Path().string();
        setup.input = folder.Write("input", input + "/quit\n");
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
        std::string output = RunOnTerminal({"--tls"}, answer + std::string("\n"));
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

TEST_F(ConsoleClient, AsksEveryServiceAndShowsWhatItAnswers) {
    std::string output = Run({}, R"(/help
/agents
/wait 2
/agent gateway.localhost username=me; password=Zoë & co
/unagent gateway.localhost
/gateway gateway.localhost
/search users.localhost last=Capulet
/publish FullName=Zoë <1>; Email=a@b
/vcard
/private notes:mine a & b
/private notes:mine
/rooms conference.localhost
/join lobby@conference.localhost Jule
/look lobby@conference.localhost
/say lobby@conference.localhost hello
/nick lobby@conference.localhost J
/leave lobby@conference.localhost
/invite a@b lobby@conference.localhost
/version localhost
/time localhost
/last localhost
/offer localhost http://h/f a file
/fetched localhost
/passwd other
/wait 2
/register eve secret
/wait 2
/unregister
/wait 2
)");
    for (const char* shown : {"/unregister                   removes the account for good",
                              "agent gateway.localhost \"Gateway\" register gateway",
                              "agents: 3",
                              "  password = ***",
                              "<username>me</username><password>***</password><key>***</key>",
                              R"(jid="gateway.localhost/registered")",
                              "gateway asks for: The name over there",
                              "found tybalt@localhost | cat | Tybalt",
                              "card of yourself",
                              "  FullName = Zoë <1>",
                              R"(stored: <notes xmlns="notes:mine">a &amp; b</notes>)",
                              "room lobby@conference.localhost \"The Lobby\"",
                              "lobby@conference.localhost/Jule is online",
                              "in lobby@conference.localhost:",
                              "  Echo <lobby@conference.localhost/Echo>",
                              "lobby@conference.localhost/Jule: hello",
                              "<nick>J</nick>",
                              "'  type='unavailable'/>",
                              "<subject>Invite to Groupchat:lobby@conference.localhost</subject>",
                              "localhost runs Loopback 1 none",
                              "time at localhost: 2 January 2026, noon",
                              "localhost has been idle for 4711 s",
                              "<desc>a file</desc><url>http://h/f</url>",
                              "localhost has fetched the offer",
                              "<desc/><url/>",
                              "Password changed.",
                              "Logged in as eve@localhost/console.",
                              "Account removed."}) {
        EXPECT_TRUE(Says(output, shown)) << shown;
    }
    EXPECT_FALSE(Says(output, "! ") || Says(output, "co\n")) << output;
}

}  // namespace
}  // namespace quorix::real

#endif
