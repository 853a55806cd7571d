// rpt2html --publish: pages put on real SFTP and FTP servers (and a mounted share) whole or
// not at all, failures told plainly with nothing half-written left on the server, and a
// watch whose pages follow their reports onto the server, through a server's absence too.

#include "cli/PublishServers.h"
#include "cli/Tool.h"

#include "support/Child.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string results(int version, int rows = 40) {
    std::string text = "       MOSSGATE RELAY\r\nPlace Team           Time\r\n";
    for (int i = 1; i <= rows; ++i) {
        text += std::to_string(i) + "     Team " + std::to_string(version * 1000 + i) + "   4" +
                std::to_string(i % 10) + ":0" + std::to_string(version % 10) + "\r\n";
    }
    return text;
}

// The names in a folder, sorted.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

enum class Server { Sftp, Ftp, Share };

std::string paramName(const ::testing::TestParamInfo<Server>& param) {
    return param.param == Server::Sftp ? "Sftp" : param.param == Server::Ftp ? "Ftp" : "Share";
}

// One race day's set-up: a home with an SSH key, the reports and pages, the served folder,
// and the server under test, started.
class PublishTest : public ::testing::TestWithParam<Server> {
  protected:
    void SetUp() override {
        if (!privateMounts()) {
            GTEST_SKIP() << "the test servers need root, for a mount namespace of their own";
        }
        home_ = std::make_unique<TestHome>();
        fs::create_directories(served);
        fs::create_directories(reports);
        if (GetParam() == Server::Sftp) {
            sftp_ = std::make_unique<SftpServer>(*home_);
            std::ofstream(home_->ssh() + "/known_hosts") << sftp_->knownHostsLine();
            ASSERT_TRUE(sftp_->start());
        } else if (GetParam() == Server::Ftp) {
            ftp_ = std::make_unique<FtpServer>(served);
            ASSERT_TRUE(ftp_->start());
            std::ofstream(home_->file(".netrc")) << ftp_->netrc();
        }
    }

    // The URL of a folder below the served one.
    std::string url(const std::string& below = "/") const {
        switch (GetParam()) {
        case Server::Sftp:
            return sftp_->url(served + below);
        case Server::Ftp:
            return ftp_->url(below);
        case Server::Share:
            break;
        }
        return "file://" + served + below;
    }

    void stopServer() { GetParam() == Server::Sftp ? sftp_->stop() : ftp_->stop(); }
    bool startServer() { return GetParam() == Server::Sftp ? sftp_->start() : ftp_->start(); }

    std::string report(const std::string& name, const std::string& text) const {
        std::ofstream(reports + "/" + name, std::ios::binary) << text;
        return reports + "/" + name;
    }

    TempDir dir;
    std::string served = dir.file("www");
    std::string reports = dir.file("reports");
    std::string pages = dir.file("pages");
    std::unique_ptr<TestHome> home_;
    std::unique_ptr<SftpServer> sftp_;
    std::unique_ptr<FtpServer> ftp_;
};

TEST_P(PublishTest, EveryPageAndTheIndexArriveWhole) {
    const std::string a = report("a.rpt", results(1));
    const std::string b = report("b.rpt", results(2, 3000));
    const RunResult r = run({kTool, "-q", "-d", pages, "--index", "--publish", url(), a, b});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(namesIn(served), (std::set<std::string>{"a.html", "b.html", "index.html"}));
    for (const std::string name : {"a.html", "b.html", "index.html"}) {
        EXPECT_EQ(readFile(served + "/" + name), readFile(pages + "/" + name)) << name;
    }
    // Again: each page replaced on the server.
    report("a.rpt", results(3));
    const RunResult again = run({kTool, "-q", "-f", "-d", pages, "--publish", url(), a});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readFile(served + "/a.html"), pageOf(results(3)));
}

// Each failure says what went wrong and how to mend it, the run's status says a page did
// not arrive, and the served folder holds nothing half-written.
TEST_P(PublishTest, AFolderThatDoesNotExistIsToldAndNothingIsLeft) {
    const std::string a = report("a.rpt", results(1));
    const RunResult r = run({kTool, "-q", "-d", pages, "--publish", url("/missing/"), a});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot put a.html on "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/missing/"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("not published"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(pages + "/a.html"), pageOf(results(1))); // the local page stands
    EXPECT_TRUE(namesIn(served).empty());
}

TEST_P(PublishTest, AFullDiskIsToldAndLeavesTheOldPageWhole) {
    SmallDisk disk(served, 64 * 1024);
    ASSERT_TRUE(disk.mounted());
    const std::string a = report("a.rpt", results(1));
    ASSERT_EQ(run({kTool, "-q", "-d", pages, "--publish", url(), a}).status, 0);
    report("a.rpt", results(2, 4000)); // far more than the disk holds
    const RunResult r = run({kTool, "-q", "-f", "-d", pages, "--publish", url(), a});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(GetParam() == Server::Share ? "No space left" : "a full disk"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("; not published"), std::string::npos) << r.err;
    EXPECT_EQ(namesIn(served), std::set<std::string>{"a.html"});
    EXPECT_EQ(readFile(served + "/a.html"), pageOf(results(1)));
}

// A reader polling the server while the report is rewritten 200 times gets a whole page
// every time, and the index arrives too; the server goes away for a while and the pages
// catch up once it is back, while the watch goes on.
TEST_P(PublishTest, AWatchKeepsTheServerCurrentAndReadersNeverSeePartOfAPage) {
    const std::string a = report("a.rpt", results(0));
    Child watch({kTool, "--watch", "--index", "-d", pages, "--publish", url(), a});
    ASSERT_TRUE(watch.waitForErr("a.html -> " + url())) << watch.err;

    constexpr int kRewrites = 200;
    std::set<std::string> versions;
    for (int v = 0; v <= kRewrites; ++v) {
        versions.insert(pageOf(results(v)));
    }
    std::atomic<bool> writing{true};
    std::atomic<int> reads{0};
    std::atomic<int> partial{0};
    std::thread reader([&] {
        while (writing) {
            if (versions.count(readFile(served + "/a.html")) == 0) {
                ++partial;
            }
            ++reads;
        }
    });
    const std::string staged = dir.file("staged.rpt");
    for (int v = 1; v <= kRewrites; ++v) {
        std::ofstream(staged, std::ios::binary) << results(v);
        fs::rename(staged, a);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(waitUntil([&] {
        return readFile(served + "/a.html") == pageOf(results(kRewrites));
    })) << watch.err;
    writing = false;
    reader.join();
    EXPECT_EQ(partial, 0) << "of " << reads << " reads";
    // The index follows the page up.
    EXPECT_TRUE(waitUntil([&] {
        return readFile(served + "/index.html") == readFile(pages + "/index.html");
    })) << watch.err;
    // The watch may still be putting up an index of the same text: its part goes once done.
    EXPECT_TRUE(waitUntil([&] {
        return namesIn(served) == std::set<std::string>{"a.html", "index.html"};
    })) << "served: "
        << namesIn(served).size() << " files";

    if (GetParam() != Server::Share) {
        stopServer();
        report("a.rpt", results(kRewrites + 1));
        ASSERT_TRUE(watch.waitForErr("cannot publish to 127.0.0.1: ")) << watch.err;
        // The failure told may be an upload that was under way when the server went.
        EXPECT_TRUE(waitUntil([&] {
            return readFile(pages + "/a.html") == pageOf(results(kRewrites + 1));
        })) << watch.err;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ASSERT_TRUE(startServer());
        // The retries wait longer after each failure (up to a minute): the next may come
        // well after the server is back.
        EXPECT_TRUE(waitUntil(
            [&] { return readFile(served + "/a.html") == pageOf(results(kRewrites + 1)); },
            Child::in(std::chrono::seconds(150))))
            << watch.err;
    }
    watch.signal(SIGTERM);
    EXPECT_EQ(watch.wait(), 0) << watch.err;
}

INSTANTIATE_TEST_SUITE_P(Rpt2htmlPublish, PublishTest,
                         ::testing::Values(Server::Sftp, Server::Ftp, Server::Share), paramName);

// What only SFTP checks: the server's key and ours.
class PublishSftpTest : public PublishTest {};

TEST_P(PublishSftpTest, AnUnknownHostKeyIsRefusedWithHowToAddIt) {
    fs::remove(home_->ssh() + "/known_hosts");
    const std::string a = report("a.rpt", results(1));
    const RunResult r = run({kTool, "-q", "-d", pages, "--publish", url(), a});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("127.0.0.1 is not a known host: its key (SHA256:"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("by connecting once with: ssh -p " + std::to_string(sftp_->port()) +
                         " 127.0.0.1"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(namesIn(served).empty());
}

TEST_P(PublishSftpTest, AKeyTheServerDoesNotKnowIsTold) {
    fs::remove(home_->ssh() + "/id_ed25519");
    run({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
         home_->ssh() + "/id_ed25519"});
    const std::string a = report("a.rpt", results(1));
    const RunResult r = run({kTool, "-q", "-d", pages, "--publish", url(), a});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("accepted none of our SSH keys"), std::string::npos) << r.err;
    EXPECT_TRUE(namesIn(served).empty());
}

INSTANTIATE_TEST_SUITE_P(Rpt2htmlPublish, PublishSftpTest, ::testing::Values(Server::Sftp),
                         paramName);

class PublishFtpTest : public PublishTest {};

TEST_P(PublishFtpTest, AWrongPasswordIsToldWithWhereItCameFrom) {
    const std::string netrc = dir.file("site.netrc");
    std::ofstream(netrc) << ftp_->netrc("not-the-password");
    const std::string a = report("a.rpt", results(1));
    const RunResult r =
        run({kTool, "-q", "-d", pages, "--netrc-file", netrc, "--publish", url(), a});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("login refused; the user and password come from " + netrc),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("not-the-password"), std::string::npos) << r.err;
    EXPECT_TRUE(namesIn(served).empty());
}

INSTANTIATE_TEST_SUITE_P(Rpt2htmlPublish, PublishFtpTest, ::testing::Values(Server::Ftp),
                         paramName);

// Refused before any report is read: nothing to start a server for.
TEST(Rpt2htmlPublishUsage, URLsThatCannotBeUsedAreRefusedWithTheReason) {
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--publish", "ftp://timer:pw@results.example/"},
         "a password in the URL would show in the list of processes"},
        {{"--publish", "sftp://timer:pw@results.example/www/"}, "put it in ~/.netrc"},
        {{"--publish", "http://results.example/"}, "--publish takes sftp://, ftp://"},
        {{"--publish", "file://elsewhere/www/"}, "names a folder of this computer"},
        {{"--publish", "sftp://results.example/www/?x=1"}, "no ?query"},
        {{"--netrc-file", "site.netrc"}, "--netrc-file goes with --publish"},
        {{"--publish", "sftp://results.example/", "--dry-run", "--auto-header"}, "nothing to put"},
        {{"--publish", "sftp://results.example/", "-o", "-"}, "standard output cannot be"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{kTool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("week12.rpt");
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 2) << c.args[1];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(":pw@"), std::string::npos) << r.err; // never echoed
    }
}

// Publishing is a module of its own: without it rpt2html still converts, and --publish
// says what is missing rather than failing later.
TEST(Rpt2htmlPublishUsage, WithoutItsModuleAPageIsStillWrittenAndPublishingSaysWhatIsMissing) {
    TempDir dir;
    const std::string alone = dir.file("rpt2html");
    fs::copy_file(kTool, alone);
    fs::permissions(alone, fs::perms::owner_all);
    const std::string report = dir.write("week12.rpt", "RESULTS\r\n1 Runner\r\n");
    const RunResult converted = run({alone, "-q", report});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(readFile(dir.file("week12.html")), pageOf("RESULTS\r\n1 Runner\r\n"));

    fs::create_directory(dir.path() / "www");
    const RunResult refused =
        run({alone, "-f", "--publish", "file://" + dir.file("www") + "/", report});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--publish needs the publishing module rpt2html-publish.so"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(fs::is_empty(dir.path() / "www"));
}

} // namespace
