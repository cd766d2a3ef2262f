// The console client, fed by a pipe: its options for TLS and proxies and its services against the loopback
// server in this process, and a chat on each kind of server.
#include <gmock/gmock.h>

#ifdef QUORIX_CONSOLE

#include <filesystem>

#include "testkit/Certificates.h"
#include "testkit/LoopbackServer.h"
#include "tests/real/Person.h"
#include "tests/real/console/ConsoleProgram.h"
#include "tests/real/console/ConsoleScreen.h"
#include "tests/real/net/Peer.h"

namespace quorix::real {
namespace {

using namespace testkit;
using ::testing::HasSubstr;
using ::testing::Not;

class ConsoleClient : public ::testing::Test {
protected:
    ConsoleClient() { server->AddAccount(u"juliet", {u"secret"}); }

    void Secure() {
        server->UseCertificate(TextFromUtf8(identity.SaveCertificate(folder.Path())),
                               TextFromUtf8(identity.SaveKey(folder.Path())));
    }

    // What it printed until it ended.
    std::string Run(std::vector<std::string> options, const std::string& lines = "") {
        options.insert(options.end(), {"--xml", "--yes"});
        return ConsoleProgram(LoginOptions(server->Start(), "juliet", options)).OutputAfter(lines);
    }

    TemporaryFolder folder;
    Identity authority = Authority("The authority of these tests");
    Identity identity = IssuedBy(authority, {});
    std::shared_ptr<LoopbackServer> server = LoopbackServer::Create();
};

TEST_F(ConsoleClient, GoesOnWithoutBeingAskedOnlyWhereTheServerIsTrusted) {
    Secure();
    std::string output = Run({"--tls", "--ca", authority.SaveCertificate(folder.Path())});
    EXPECT_THAT(output, HasSubstr("CN=localhost, issued by CN=The authority of these tests: ok"));
    EXPECT_THAT(output, HasSubstr("Logged in"));

    output = Run({"--tls"});
    EXPECT_THAT(output, HasSubstr("unable to get local issuer certificate"));
    EXPECT_THAT(output, Not(HasSubstr("jabber:iq:auth")));
    EXPECT_THAT(Run({"--tls", "--insecure"}), HasSubstr("Logged in"));
}

TEST_F(ConsoleClient, GoesThroughASocksProxyAndKeepsItsPasswordToItself) {
    if (!std::filesystem::exists("/usr/bin/microsocks")) return SkipOrFail("needs /usr/bin/microsocks");
    int port = FreePort();
    std::string own = std::to_string(port);
    Peer proxy(folder, port, {"microsocks", "-i", "127.0.0.1", "-p", own, "-u", "joe", "-P", "hidden"});
    std::string output = Run({"--proxy", "socks5://joe:hidden@127.0.0.1:" + own, "--remote-dns"});
    EXPECT_THAT(output, HasSubstr("Logged in"));
    EXPECT_THAT(output, Not(HasSubstr("hidden")));
    for (const char* wrong : {"socks4://h:1", "socks5://h", "socks5://h:65536", "http://joe:pw@h:1", "h:1"}) {
        EXPECT_THAT(Run({"--proxy", wrong}), HasSubstr("no address of a proxy")) << wrong;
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
    for (const char* shown :
         {"/unregister                   removes the account for good",
          "agent gateway.localhost \"Gateway\" register gateway",
          "<username>me</username><password>***</password><key>***</key>",
          R"(jid="gateway.localhost/registered")", "gateway asks for: The name over there",
          "found tybalt@localhost | cat | Tybalt", "  FullName = Zoë <1>",
          R"(stored: <notes xmlns="notes:mine">a &amp; b</notes>)",
          "room lobby@conference.localhost \"The Lobby\"", "lobby@conference.localhost/Jule: hello",
          "localhost runs Loopback 1 none", "time at localhost: 2 January 2026, noon",
          "localhost has been idle for 4711 s", "localhost has fetched the offer", "Password changed.",
          "Logged in as eve@localhost/console.", "Account removed."}) {
        EXPECT_THAT(output, HasSubstr(shown));
    }
    EXPECT_THAT(output, Not(HasSubstr("! ")));
    EXPECT_THAT(output, Not(HasSubstr("co\n")));  // the end of the password
}

class ConsoleChat : public RealServerTest {};

TEST_P(ConsoleChat, DoesAndShowsWhatAChatNeeds) {
    Person bob(Server().Port(), u"con.bob", u"work");
    ASSERT_TRUE(bob.Join());
    ConsoleProgram console(LoginOptions(Server().Port(), "con.ann", {"--new", "--yes"}));
    auto type = [&](const std::string& line) { console.Type(line); };
    auto shows = [&](const std::string& text) { return console.Shows(text); };
    ASSERT_TRUE(shows("Logged in as con.ann@localhost/console."));
    type("/add con.bob@localhost Böb");
    ASSERT_TRUE(bob.Sees("OnSubscriptionRequest con.ann@localhost 2"));
    bob->SendPresence(u"con.ann@localhost", KV_Subscribe_Accept, u"");
    bob->SendPresence(u"con.ann@localhost", KV_Subscribe, u"");
    ASSERT_TRUE(shows("con.bob@localhost lets you see") && shows("con.bob@localhost wants to see you"));
    type("/accept con.bob@localhost");
    ASSERT_TRUE(bob.Sees("OnSubscriptionAccept con.ann@localhost"));
    type("/away bin wäg");
    ASSERT_TRUE(bob.Sees("OnPresence con.ann@localhost console 1 2"));
    EXPECT_EQ(bob.log->presences.back()->Status(), u"bin wäg");
    bob->ShowType(KV_DND);
    bob->SendMyPresence();
    ASSERT_TRUE(shows("con.bob@localhost/work is dnd"));
    type("/groups con.bob@localhost A; B & C");
    ASSERT_TRUE(shows("+ Böb <con.bob@localhost> dnd"));
    type("/rename con.bob@localhost Robert");
    ASSERT_TRUE(shows("Robert <con.bob@localhost> dnd"));
    EXPECT_THAT(console.Output(), HasSubstr(" [B & C]"));

    type("/msg con.bob@localhost/work Grüße");
    ASSERT_TRUE(bob.Sees("OnMessage Grüße") && bob.Sees("OnMessageEvent 0 2"));
    const auto heard = bob.log->messages.back();
    bob->SendEvent(heard->FromJid(), KV_Displayed, heard->ID());
    bob->SendEvent(heard->FromJid(), KV_Composing, heard->ID());
    EXPECT_TRUE(shows("has seen your message") && shows("is typing"));
    bob->CreateMessage(u"con.ann@localhost/console", MSG_Chat, u"hi", u"")->SendMessage();
    ASSERT_TRUE(shows("con.bob@localhost: hi"));
    type("/remove con.bob@localhost");
    EXPECT_TRUE(shows(", removed"));
    console.OutputAfter("");
}

QUORIX_ON_EVERY_SERVER(ConsoleChat);

}  // namespace
}  // namespace quorix::real

#endif
