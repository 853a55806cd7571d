#pragma once

// Real servers for the publishing tests, on 127.0.0.1 only, each on a free port: OpenSSH's
// sshd for SFTP and a small FTP server. They run in a private mount namespace of the test
// process, so that sshd's /run/sshd and a small disk for "disk full" are ours alone and
// the machine's own SSH set-up is never touched.

#include "support/Child.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

// Enters a mount namespace of our own (once) with a /run of our own. False where that is
// not allowed (not root): the servers cannot run then.
inline bool privateMounts() {
    static const bool entered = [] {
        return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tmpfs", "/run", "tmpfs", 0, "mode=755") == 0 &&
               ::mkdir("/run/sshd", 0755) == 0;
    }();
    return entered;
}

// A port nobody listens on now.
inline unsigned freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// A folder whose disk holds only `bytes`: a full disk made on purpose.
class SmallDisk {
  public:
    SmallDisk(const std::string& folder, std::size_t bytes) : folder_(folder) {
        std::filesystem::create_directories(folder);
        const std::string size = "size=" + std::to_string(bytes);
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

  private:
    std::string folder_;
    bool mounted_ = false;
};

// The user's side: a home whose ~/.ssh holds a key made for the test, set as HOME for the
// programs the test starts, with no SSH agent.
class TestHome {
  public:
    TestHome() {
        std::filesystem::create_directories(ssh());
        run({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "test", "-f",
             ssh() + "/id_ed25519"});
        ::setenv("HOME", dir_.file("").c_str(), 1);
        ::unsetenv("SSH_AUTH_SOCK");
    }
    std::string ssh() const { return dir_.file(".ssh"); }
    std::string file(const std::string& name) const { return dir_.file(name); }

  private:
    TempDir dir_;
};

// OpenSSH's sshd with its own configuration and host key, letting in the test home's key.
// It runs as the first process of a PID namespace of its own, so stopping it ends its
// sessions too, as a server that goes away does.
class SftpServer {
  public:
    explicit SftpServer(const TestHome& home) : port_(freePort()) {
        const std::string key = dir_.file("host_key");
        run({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "host", "-f", key});
        std::filesystem::copy_file(home.ssh() + "/id_ed25519.pub", dir_.file("authorized_keys"));
        std::ofstream(dir_.file("sshd_config"))
            << "ListenAddress 127.0.0.1:" << port_ << "\nHostKey " << key
            << "\nPidFile none\nAuthorizedKeysFile " << dir_.file("authorized_keys")
            << "\nStrictModes no\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
               "UsePAM no\nPermitRootLogin prohibit-password\nSubsystem sftp internal-sftp\n"
               "LogLevel INFO\n";
        std::ifstream pub(key + ".pub");
        std::getline(pub, hostKey_);
    }

    bool start() {
        server_ = std::make_unique<Child>(
            std::vector<std::string>{"/usr/bin/unshare", "--pid", "--fork", "--kill-child",
                                     "/usr/sbin/sshd", "-D", "-e", "-f", dir_.file("sshd_config")});
        return server_->waitForErr("Server listening");
    }
    void stop() { server_.reset(); }

    // The line of ~/.ssh/known_hosts that makes this server known.
    std::string knownHostsLine() const {
        return "[127.0.0.1]:" + std::to_string(port_) + " " + hostKey_ + "\n";
    }
    std::string url(const std::string& folder) const {
        return "sftp://127.0.0.1:" + std::to_string(port_) + folder;
    }
    unsigned port() const { return port_; }

  private:
    TempDir dir_;
    unsigned port_;
    std::string hostKey_;
    std::unique_ptr<Child> server_;
};

// An FTP server (pyftpdlib) whose one user sees `folder` as its root.
class FtpServer {
  public:
    static constexpr const char* kUser = "timer";
    static constexpr const char* kPassword = "s3cret-for-tests";

    explicit FtpServer(std::string folder) : folder_(std::move(folder)) {}

    bool start() {
        server_ = std::make_unique<Child>(
            std::vector<std::string>{"/usr/bin/python3", SOURCE_DIR "/tests/cli/ftp_server.py",
                                     folder_, std::to_string(port_), kUser, kPassword});
        if (!server_->waitForErr("\n")) {
            return false;
        }
        if (port_ == 0) {
            port_ = static_cast<unsigned>(std::stoul(server_->err.substr(5)));
        }
        return true;
    }
    void stop() { server_.reset(); }

    std::string url(const std::string& folder) const {
        return "ftp://127.0.0.1:" + std::to_string(port_) + folder;
    }
    // A netrc file that logs in as the server's user, with `password`.
    std::string netrc(const std::string& password = kPassword) const {
        return "machine 127.0.0.1 login " + std::string(kUser) + " password " + password + "\n";
    }

  private:
    std::string folder_;
    unsigned port_ = 0; // the first start picks it; a restart keeps it
    std::unique_ptr<Child> server_;
};
