#pragma once

#include <libssh/libssh.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cli {

// A request the SFTP server refused, or the connection lost on the way.
class SftpError : public std::runtime_error {
  public:
    // The protocol's status codes that say more than "failure".
    static constexpr std::uint32_t kNoSuchFile = 2;
    static constexpr std::uint32_t kPermissionDenied = 3;
    static constexpr std::uint32_t kLost = 0xffffffff; // no answer: not one of the server's

    SftpError(std::uint32_t code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    std::uint32_t code() const { return code_; }

  private:
    std::uint32_t code_;
};

// The few SFTP (version 3) requests publishing needs, spoken on a channel of a libssh
// session: libssh's own SFTP functions offer no way to ask for the server's atomic rename
// (posix-rename@openssh.com), and OpenSSH's plain rename will not replace a file.
class Sftp {
  public:
    // Starts the "sftp" subsystem on the connected, authenticated session. Throws SftpError.
    explicit Sftp(ssh_session session);
    ~Sftp();
    Sftp(const Sftp&) = delete;
    Sftp& operator=(const Sftp&) = delete;

    // Whether the server replaces a file by rename in one step.
    bool renamesOver() const { return extensions_.count("posix-rename@openssh.com") > 0; }

    // Creates (or truncates) the file at `path` with `mode`, writes `bytes`, and closes it.
    void upload(const std::string& path, std::string_view bytes, std::uint32_t mode);
    void remove(const std::string& path);
    // With the atomic rename where the server has it, else the plain one.
    void rename(const std::string& from, const std::string& to);

  private:
    void send(const std::string& packet);
    std::string receive();
    void readExactly(char* into, std::size_t count);
    // Reads the status answering request `id`; throws SftpError unless it is "OK".
    void expectStatus(std::uint32_t id, std::string_view what);
    std::uint32_t nextId() { return ++lastId_; }

    ssh_channel channel_ = nullptr;
    std::map<std::string, std::string> extensions_;
    std::uint32_t lastId_ = 0;
};

} // namespace cli
