// The console client, fed by a pipe: its options for TLS and proxies and its services against the loopback
// server in this process, and a chat on each kind of server.
#include <gmock/gmock.h>

#ifdef QUORIX_CONSOLE

#include <filesystem>

#include "apps/console/Command.h"
#include "testkit/Certificates.h"
#include "testkit/LoopbackServer.h"
#include "tests/real/Person.h"
#include "tests/real/console/ConsoleProgram.h"
#include "tests/real/console/ConsoleScreen.h"
#include "tests/real/net/Peer.h"

namespace quorix::real {
namespace {

using namespace testkit;
using ::testing::AllOf;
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
    std::string output =
        Run({"--proxy", "socks5://joe:hidden@127.0.0.1:" + own, "--remote-dns", "--server", "127.1"});
    EXPECT_THAT(output, HasSubstr("Logged in"));
    EXPECT_THAT(output, Not(HasSubstr("hidden")));
    EXPECT_THAT(Run({"--proxy", "h:1"}), HasSubstr("no address of a proxy"));
}

class ConsoleServices : public ConsoleClient, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Modes, ConsoleServices, ::testing::Values("--plain", "--classic"));

TEST_P(ConsoleServices, AreAskedAndShownWhatTheyAnswer) {
    ConsoleProgram program(LoginOptions(server->Start(), "juliet", {"--xml", "--yes", GetParam()}));
    const std::pair<const char*, const char*> steps[] = {
        {"/help\n/search users.localhost last=Nobody\n/agents", "Nobody was found."},
        {"/agent gateway.localhost username=me; password=Zoë & co",
         "<username>me</username><password>***</password><key>***</key>"},
        {"/gateway gateway.localhost", "gateway asks for: The name over there"},
        {"/unagent gateway.localhost\n/search users.localhost last=Nobody\n/search users.localhost "
         "last=Capulet",
         "Nobody was found."},
        {"", "found tybalt@localhost | cat | Tybalt"},
        {"/publish FullName=Zoë <1>; Email=a@b\n/vcard", "  FullName = Zoë <1>"},
        {"/private notes:mine a\x01& b\n/private notes:mine",
         "stored: <notes xmlns=\"notes:mine\">a\uFFFD&amp; b</notes>"},
        {"/rooms conference.localhost", "room lobby@conference.localhost \"The Lobby\""},
        {"/join lobby@conference.localhost Jule", "* you are in lobby@conference.localhost as Jule"},
        {"/look lobby@conference.localhost", "  Echo <lobby@conference.localhost/Echo>"},
        {"/say lobby@conference.localhost hello", "lobby@conference.localhost/Jule: hello"},
        {"/nick lobby@conference.localhost J\n/leave lobby@conference.localhost", "* you have left lobby@"},
        {"/invite a@b lobby@conference.localhost\n/version localhost", "localhost runs Loopback 1 none"},
        {"/msg echo@localhost a\u2028b \u009b31m\u202E", "You said: a\n    b <U+009B>31m<U+202E>"},
        {"/time localhost", "time at localhost: 2 January 2026, noon"},
        {"/last localhost", "localhost has been idle for 4711 s"},
        {"/offer localhost http://h/f a file", "localhost has fetched the offer"},
        {"/fetched localhost\n/passwd other", "Password changed."},
        {"/register eve secret", "Logged in as eve@localhost/console."},
        {"/unregister", "Account removed."},
    };
    for (const auto& [lines, shown] : steps) {
        program.Type(lines);
        EXPECT_TRUE(program.Shows(shown));
    }
    EXPECT_EQ(program.ExitCode(), 0);
    const std::string output = program.Output();
    for (const char* shown :
         {"/unregister                   removes the account for good",
          "agent gateway.localhost \"Gateway\" register", R"(jid="gateway.localhost/registered")"}) {
        EXPECT_THAT(output, HasSubstr(shown));
    }
    EXPECT_THAT(output, Not(HasSubstr("! ")));
    EXPECT_THAT(output, Not(HasSubstr("co\n")));  // the end of the password
}

struct EndCase {
    const char* name;
    std::vector<std::string> arguments;
    int code;
    const char* says;
};

TEST_F(ConsoleClient, SaysWhyItEndsAndWithItsOwnCode) {
    const std::string port = std::to_string(server->Start());
    const std::string nobody = std::to_string(FreePort());
    const auto silent = std::make_shared<cSocketSSL>();
    silent->LocalPort(FreePort());
    silent->Listen();
    const std::string silence = std::to_string(silent->LocalPort());
    const EndCase cases[] = {
        {"refused", {"juliet@localhost", "--port", port, "--password", "wrong"}, 4, "! login refused: "},
        {"no account", {}, 2, "which account?"},
        {"wrong option", {"--bogus"}, 2, "--bogus"},
        {"no listener", {"juliet@localhost", "--port", nobody, "--password", "x"}, 3, "! No login: "},
        {"no host",
         {"juliet@no.such.invalid", "--port", "1", "--password", "x"},
         3,
         "! No login: unknown host"},
        {"silence",
         {"juliet@localhost", "--port", silence, "--password", "x", "--timeout", "1"},
         6,
         "! No login: the server has not answered in time"},
        {"text",
         {"send", "echo@localhost", "hello", "-a", "juliet@localhost", "--port", port, "--password",
          "secret"},
         0,
         ""},
        {"bad recipient",
         {"send", "@", "hello", "--account", "juliet@localhost", "--password", "secret"},
         2,
         "@ is no address"},
    };
    for (const EndCase& each : cases) {
        ConsoleProgram console(each.arguments);
        EXPECT_EQ(console.ExitCode(), each.code) << each.name;
        EXPECT_THAT(console.Output(), HasSubstr(each.says)) << each.name;
        EXPECT_EQ(console.Output().empty(), each.code == 0) << each.name;
    }
}

class ConsoleWithoutTheLogin : public ::testing::TestWithParam<ServerKind> {};
INSTANTIATE_TEST_SUITE_P(Real, ConsoleWithoutTheLogin, ::testing::Values(ServerKind::prosody), NameOfCase);

// The server has nothing but SASL.
TEST_P(ConsoleWithoutTheLogin, SaysThatItIsRefused) {
    const std::string missing = WhyMissing(GetParam());
    if (!missing.empty()) return SkipOrFail(missing);
    const auto server = MakeServer(GetParam());
    server->LeaveOutTheLogin();
    server->Start();
    ConsoleProgram console(
        {"juliet@localhost", "--port", std::to_string(server->Port()), "--plain", "--password", "x"});
    EXPECT_EQ(console.ExitCode(), 4);
    EXPECT_THAT(console.Output(), HasSubstr("! login refused: service-unavailable"));
}

// A command line that is wrong goes nowhere: what goes out after the login is the good-bye alone.
TEST_F(ConsoleClient, SendsNothingForWrongArguments) {
    std::string lines = "plain text\n/\n/bogus\n/msg@\n";
    for (const console::CommandGroup& group : console::CommandGroups()) {
        for (const console::Command& command : group.commands) {
            const auto parameters = console::ParametersOf(command.usage);
            const bool takesAnything = !parameters.empty() && parameters[0].kind->takesRest;
            if (!parameters.empty() && !parameters[0].optional) lines += std::string(command.name) + "\n";
            if (!takesAnything) lines += std::string(command.name) + " '\"<&>' \x1b[2J\u009b\n";
        }
    }
    std::string output = Run({}, lines + "/publish Shoe=45\n");
    output.erase(0, output.find("<priority>5</priority>"));
    const std::string sent = output.substr(0, output.rfind(">> <presence type=\"unavailable\""));
    EXPECT_THAT(sent, Not(HasSubstr(">> "))) << sent;
    EXPECT_THAT(output, Not(HasSubstr("\x1b")));
    EXPECT_THAT(output, HasSubstr("A card has no Shoe, but FullName"));
}

TEST_F(ConsoleClient, TakesAccountsByNameFromItsConfigurationAndSpeaksJson) {
    const std::string config = folder.Write("console.toml", "port = " + std::to_string(server->Start()) +
                                                                "\n[home]\njid = 'juliet@localhost/desk'\n"
                                                                "password-file = '" +
                                                                folder.Write("password", "secret\n") + "'\n");
    ConsoleProgram console({"home", "--config", config, "--json"});
    ASSERT_TRUE(console.Shows(R"("event":"login")") && console.Shows(R"("jid":"juliet@localhost/desk")"));
    console.Type("/msg echo@localhost \u009b é");
    EXPECT_TRUE(console.Shows(R"("event":"message")") && console.Shows(R"(\u009b \u00e9")"));
    console.Type("/msg");
    EXPECT_TRUE(console.Shows(R"("event":"usage")"));
    console.Type("/quit");
    EXPECT_EQ(console.ExitCode(), 1) << "since a command was wrong";
}

class ConsoleChat : public RealServerTest {
protected:
    void Talk(const std::string& mode) const;
};

void ConsoleChat::Talk(const std::string& mode) const {
    const std::string annName = "ann" + mode;
    const std::string ann = annName + "@localhost";
    Person bob(Server().Port(), TextFromUtf8("bob" + mode), u"work");
    const std::string bobJid = Utf8FromText(bob.jid);
    const String annJid = TextFromUtf8(ann);
    ASSERT_TRUE(bob.Join());
    ConsoleProgram console(LoginOptions(Server().Port(), annName, {"--new", "--yes", mode}));
    auto type = [&](const std::string& line) { console.Type(line); };
    auto shows = [&](const std::string& text) { return console.Shows(text); };
    ASSERT_TRUE(shows("Logged in as " + ann + "/console."));
    type("/agents\n/add " + bobJid + " Böb");
    ASSERT_TRUE(bob.Sees("OnSubscriptionRequest " + ann + " 2"));
    bob->SendPresence(annJid, KV_Subscribe_Accept, u"");
    bob->SendPresence(annJid, KV_Subscribe, u"");
    ASSERT_TRUE(shows(bobJid + " lets you see") && shows(bobJid + " wants to see you"));
    type("/accept " + bobJid);
    ASSERT_TRUE(bob.Sees("OnSubscriptionAccept " + ann));
    type("/away bin wäg");
    ASSERT_TRUE(bob.Sees("OnPresence " + ann + " console 1 2"));
    EXPECT_EQ(bob.log->presences.back()->Status(), u"bin wäg");
    bob->ShowType(KV_DND);
    bob->SendMyPresence();
    ASSERT_TRUE(shows(bobJid + "/work is dnd"));
    type("/groups " + bobJid + " A; B & C");
    ASSERT_TRUE(shows("+ Böb <" + bobJid + "> dnd"));
    type("/rename " + bobJid + " Robert");
    ASSERT_TRUE(shows("Robert <" + bobJid + "> dnd"));
    EXPECT_THAT(console.Output(), HasSubstr(" [B & C]"));

    type("/msg " + bobJid + "/work Grüße");
    ASSERT_TRUE(bob.Sees("OnMessage Grüße") && bob.Sees("OnMessageEvent 0 2"));
    const auto heard = bob.log->messages.back();
    bob->SendEvent(heard->FromJid(), KV_Displayed, heard->ID());
    bob->SendEvent(heard->FromJid(), KV_Composing, heard->ID());
    EXPECT_TRUE(shows("has seen your message") && shows("is typing"));
    bob->CreateMessage(Concat({annJid, u"/console"}), MSG_Chat, u"hi", u"")->SendMessage();
    ASSERT_TRUE(shows(bobJid + ": hi"));
    type("/remove " + bobJid);
    EXPECT_TRUE(shows(", removed"));
    EXPECT_THAT(console.OutputAfter(""), Not(AllOf(HasSubstr(" refused "), HasSubstr("agents: 0"))));
}

TEST_P(ConsoleChat, DoesAndShowsWhatAChatNeedsInEitherMode) {
    Talk("--plain");
    Talk("--classic");
}

TEST_P(ConsoleChat, EndsWhenAnotherLoginTakesItsPlace) {
    ConsoleProgram first(LoginOptions(Server().Port(), "con.two", {"--new", "--plain"}));
    ASSERT_TRUE(first.Shows("Logged in"));
    ConsoleProgram second(LoginOptions(Server().Port(), "con.two", {"--plain"}));
    ASSERT_TRUE(second.Shows("Logged in"));
    EXPECT_EQ(first.ExitCode(), 7) << first.Output();
    second.OutputAfter("");
}

QUORIX_ON_EVERY_SERVER(ConsoleChat);

}  // namespace
}  // namespace quorix::real

#endif
