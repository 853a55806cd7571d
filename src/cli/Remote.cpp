// The publishing module: FTP and FTPS through libcurl, SFTP through libssh.
#include "cli/Remote.h"

#include "cli/Sftp.h"

#include <curl/curl.h>
#include <libssh/libssh.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace cli {

namespace {

// Where the user's own files are: $HOME first, as ssh and curl take it.
std::string homeFolder() {
    // An empty HOME counts as unset; otherwise the paths built from it would begin at the root, as
    // "/.ssh".
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
    return ".";
}

// Owns a libcurl string list. libcurl keeps only the pointer it is given, so the object must live
// until the request that uses it has been performed.
struct CurlList {
    curl_slist* list = nullptr;
    CurlList() = default;
    CurlList(const CurlList&) = delete;
    CurlList& operator=(const CurlList&) = delete;
    ~CurlList() { curl_slist_free_all(list); }
    void add(const std::string& line) {
        // On failure curl_slist_append returns null and leaves the old list as it was. Assigning
        // only after the check keeps that list for the destructor to free.
        curl_slist* longer = curl_slist_append(list, line.c_str());
        if (longer == nullptr) {
            throw std::bad_alloc();
        }
        list = longer;
    }
};

// FTP and FTPS through libcurl; one handle, so the connection stays open between pages.
class FtpTransport : public Transport {
  public:
    FtpTransport(const PublishTarget& target, const PublishOptions& options)
        : target_(target), options_(options), curl_(curl_easy_init()) {
        if (curl_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    FtpTransport(const FtpTransport&) = delete;
    FtpTransport& operator=(const FtpTransport&) = delete;
    ~FtpTransport() override { curl_easy_cleanup(curl_); }

    // Uploads under the temporary name and renames in the same request. libcurl runs the POSTQUOTE
    // commands only after a transfer without error, so a page cut off halfway does not replace the
    // old one.
    void put(const std::string& name, const std::string& bytes) override {
        // A line break in a name would end the FTP command and start another.
        if (std::any_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
            // The test above casts to unsigned char because plain char may be signed: the UTF-8
            // byte 0xC3 would then be -61, below 0x20, and an accented name would be refused.
            throw PublishFailure{"a control character in the name cannot go over FTP", false, true};
        }
        const std::string temporary = temporaryName(name);
        // Must come before the other options, since it resets the handle.
        prepare(temporary);
        // Holds a reference to the caller's bytes and a read position. Both it and the list below
        // are locals whose addresses libcurl keeps, which is enough because the transfer ends
        // before this method returns.
        Upload upload{bytes, 0};
        curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &Upload::read);
        curl_easy_setopt(curl_, CURLOPT_READDATA, &upload);
        // Tells libcurl how many bytes to expect. The cast matters: curl_easy_setopt takes
        // variable arguments, so the type passed must be exactly curl_off_t.
        curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
        CurlList rename;
        // The names carry no folder, because libcurl has by then changed to the folder in the URL.
        // They are also not percent-encoded, as FTP takes them literally.
        rename.add("RNFR " + temporary);
        rename.add("RNTO " + name);
        curl_easy_setopt(curl_, CURLOPT_POSTQUOTE, rename.list);
        const CURLcode result = curl_easy_perform(curl_);
        if (result == CURLE_OK) {
            return;
        }
        // Built before removeTemporary(), whose prepare() empties error_ and would lose the
        // server's own words.
        PublishFailure failure = failureOf(result);
        // After a connection failure the delete would only meet the same trouble and add another
        // wait.
        if (!failure.connection) {
            removeTemporary(temporary);
        }
        throw failure;
    }

  private:
    struct Upload {
        const std::string& bytes;
        std::size_t at;
        // libcurl calls this until it has all the bytes. With 100000 bytes and a buffer of 65536,
        // it gives 65536, then 34464, then 0, which means the end.
        static std::size_t read(char* buffer, std::size_t size, std::size_t count, void* data) {
            auto* self = static_cast<Upload*>(data);
            const std::size_t n = std::min(size * count, self->bytes.size() - self->at);
            std::copy_n(self->bytes.data() + self->at, n, buffer);
            self->at += n;
            return n;
        }
    };

    // Settings every request shares, for the file `name` in the target's folder.
    void prepare(const std::string& name) {
        // Also drops the pointers to the previous request's upload and command list, which no
        // longer exist, and the NOBODY that removeTemporary() sets.
        curl_easy_reset(curl_); // keeps the open connection
        error_[0] = '\0';
        // A space in the name becomes %20, and a "#" or "?" is kept from ending the path. The
        // target's URL already ends in "/", so the name can simply be appended.
        char* escaped = curl_easy_escape(curl_, name.c_str(), static_cast<int>(name.size()));
        if (escaped == nullptr) {
            throw std::bad_alloc();
        }
        const std::string url = target_.url + escaped;
        curl_free(escaped);
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
        curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_);
        // Uploads run on the publisher's thread, and libcurl's signal-based timeouts are not fit
        // for programs with several threads.
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        // Optional means that what the URL says comes first: a user named there is looked up in
        // the netrc for the password, and without one the netrc gives both.
        curl_easy_setopt(curl_, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
        if (options_.netrcFile) {
            curl_easy_setopt(curl_, CURLOPT_NETRC_FILE, options_.netrcFile->c_str());
        }
        curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, 15L);
        // A server that stops answering mid-page is given up after half a minute.
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, 30L);
        if (target_.url.rfind("ftps:", 0) == 0) {
            curl_easy_setopt(curl_, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        }
    }

    // Deletes what a failed upload left under the temporary name, if anything.
    void removeTemporary(const std::string& temporary) {
        prepare(temporary);
        CurlList remove;
        remove.add("*DELE " + temporary); // "*": no such file is no failure
        // No file is transferred: the request goes to the folder and runs the delete. Its result
        // is ignored, since the upload's failure is the one to tell.
        curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl_, CURLOPT_POSTQUOTE, remove.list);
        curl_easy_perform(curl_);
    }

    // Sorts libcurl's codes for the publisher's retries. The first flag says that the connection
    // failed, so all pages wait; the second that trying again cannot help, so without the watch
    // the publisher gives up at once.
    PublishFailure failureOf(CURLcode result) const {
        // The error buffer often holds the server's reply; when it is empty, libcurl's general
        // text for the code stands in.
        const std::string detail = error_[0] != '\0' ? error_ : curl_easy_strerror(result);
        switch (result) {
        // Counts as a connection failure because the same login serves all the pages: one message
        // covers them.
        case CURLE_LOGIN_DENIED:
            return {"login refused; the user and password come from " +
                        (options_.netrcFile ? *options_.netrcFile : std::string("~/.netrc")) +
                        " (" + detail + ")",
                    true, true};
        case CURLE_REMOTE_ACCESS_DENIED:
            return {"cannot enter the folder " + target_.folder + ": it is missing, or not ours (" +
                        detail + ")",
                    false, true};
        case CURLE_UPLOAD_FAILED:
        case CURLE_PARTIAL_FILE: // the server ended the transfer: it answered, so it is there
            return {"the server refused the page (a full disk or a quota?): " + detail, false,
                    false};
        case CURLE_QUOTE_ERROR:
            return {"the server would not rename the page into place: " + detail, false, false};
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_FTP_ACCEPT_FAILED:
        case CURLE_FTP_ACCEPT_TIMEOUT:
        case CURLE_FTP_CANT_GET_HOST:
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_WEIRD_SERVER_REPLY:
            return {detail, true, false};
        case CURLE_USE_SSL_FAILED:
        case CURLE_PEER_FAILED_VERIFICATION:
            return {detail, true, true};
        // Codes not listed are taken as this page's own trouble and may be tried again.
        default:
            return {detail, false, false};
        }
    }

    PublishTarget target_;
    PublishOptions options_;
    CURL* curl_;
    char error_[CURL_ERROR_SIZE] = {};
};

// SFTP on a libssh connection: libssh checks the host key and offers our keys (the agent's
// or ~/.ssh's), and Sftp speaks the requests, the server's atomic rename among them.
class SftpTransport : public Transport {
  public:
    SftpTransport(const PublishTarget& target, Warn warn)
        : target_(target), warn_(std::move(warn)) {}
    SftpTransport(const SftpTransport&) = delete;
    SftpTransport& operator=(const SftpTransport&) = delete;
    ~SftpTransport() override { disconnect(); }

    void put(const std::string& name, const std::string& bytes) override {
        // Connects at the first page and again after disconnect(), so a lost connection is renewed
        // by the publisher's next try.
        if (!sftp_) {
            connect();
        }
        // The folder ends in "/" or, for the login folder itself, is empty; then the bare name is
        // a path relative to that folder.
        const std::string temporary = target_.folder + temporaryName(name);
        const std::string final = target_.folder + name;
        try {
            try {
                sftp_->upload(temporary, bytes, 0644);
                if (!sftp_->renamesOver()) {
                    // The old page must go first: readers find none for a moment.
                    removeQuietly(final);
                }
                sftp_->rename(temporary, final);
            } catch (const SftpError& e) {
                // On a lost connection there is nobody to ask for the removal. Otherwise the
                // temporary file is cleared away and the error goes on to the outer handler, which
                // turns it into a PublishFailure.
                if (e.code() != SftpError::kLost) {
                    removeQuietly(temporary);
                }
                throw;
            }
        } catch (const SftpError& e) {
            if (e.code() == SftpError::kLost) {
                // Drops the dead session so that the next put() starts a new one. The failure is
                // not permanent, so it is worth trying again.
                disconnect();
                throw PublishFailure{e.what(), true, false};
            }
            if (e.code() == SftpError::kNoSuchFile) {
                throw PublishFailure{"no folder " + target_.folder + " on the server (" + e.what() +
                                         ")",
                                     false, true};
            }
            if (e.code() == SftpError::kPermissionDenied) {
                throw PublishFailure{e.what(), false, true};
            }
            throw PublishFailure{std::string(e.what()) + " (a full disk or a quota?)", false,
                                 false};
        }
    }

  private:
    void removeQuietly(const std::string& path) {
        try {
            sftp_->remove(path);
        } catch (const SftpError&) {
            // Nothing there, or the failure already being told.
        }
    }

    // The message is copied before disconnect() frees the session, whose error text it may have
    // been made from. Afterwards session_ is null and sftp_ empty, ready for another connect().
    [[noreturn]] void failConnecting(const std::string& what, bool permanent) {
        PublishFailure failure{what, true, permanent};
        disconnect();
        throw failure;
    }

    // The order counts: options before ssh_connect, the host key before any of our keys is
    // offered, and the SFTP channel only after the login. Each failure leaves through
    // failConnecting(), so no half-open session remains.
    void connect() {
        session_ = ssh_new();
        if (session_ == nullptr) {
            throw std::bad_alloc();
        }
        const std::string sshFolder = homeFolder() + "/.ssh";
        const std::string knownHosts = sshFolder + "/known_hosts";
        const bool noConfig = false;
        const long timeout = 15;
        // Keeps libssh from reading the OpenSSH configuration files, so host aliases and key
        // settings made there have no effect here.
        ssh_options_set(session_, SSH_OPTIONS_PROCESS_CONFIG, &noConfig);
        ssh_options_set(session_, SSH_OPTIONS_HOST, target_.host.c_str());
        // Port 0 and an empty user mean not given; leaving the option unset lets libssh use its
        // defaults.
        if (target_.port != 0) {
            ssh_options_set(session_, SSH_OPTIONS_PORT, &target_.port);
        }
        if (!target_.user.empty()) {
            ssh_options_set(session_, SSH_OPTIONS_USER, target_.user.c_str());
        }
        ssh_options_set(session_, SSH_OPTIONS_SSH_DIR, sshFolder.c_str());
        ssh_options_set(session_, SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str());
        ssh_options_set(session_, SSH_OPTIONS_TIMEOUT, &timeout);
        if (ssh_connect(session_) != SSH_OK) {
            failConnecting(std::string("cannot connect: ") + ssh_get_error(session_), false);
        }
        checkHostKey();
        ssh_userauth_none(session_, nullptr);
        // Tries the agent's keys and then the default key files. The null passphrase means that
        // none is supplied for an encrypted key file. A refusal is permanent, as the same keys
        // would be refused again.
        if (ssh_userauth_publickey_auto(session_, nullptr, nullptr) != SSH_AUTH_SUCCESS) {
            failConnecting(userAtHost() +
                               " accepted none of our SSH keys (the agent's, ~/.ssh/id_ed25519, "
                               "id_ecdsa, id_rsa): add the public key to the server's "
                               "~/.ssh/authorized_keys",
                           true);
        }
        try {
            sftp_.emplace(session_);
        } catch (const SftpError& e) {
            failConnecting(e.what(), false);
        }
        // Told once for each transport, not at every reconnection, because the flag outlives the
        // session.
        if (!sftp_->renamesOver() && !toldNotAtomic_) {
            toldNotAtomic_ = true;
            warn_("warning: " + target_.host +
                  " cannot replace a file in one step (no posix-rename@openssh.com): "
                  "a reader may find no page for a moment while it is replaced");
        }
    }

    std::string userAtHost() const {
        return (target_.user.empty() ? "" : target_.user + "@") + target_.host;
    }

    // For messages only, so a failure gives an empty string rather than an error of its own. The
    // key, the hash and the printed text are each allocated by libssh and freed by its matching
    // function.
    std::string fingerprint() {
        ssh_key key = nullptr;
        if (ssh_get_server_publickey(session_, &key) != SSH_OK) {
            return "";
        }
        unsigned char* hash = nullptr;
        std::size_t length = 0;
        std::string text;
        if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == 0) {
            if (char* printed = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length)) {
                text = printed;
                ssh_string_free_char(printed);
            }
            ssh_clean_pubkey_hash(&hash);
        }
        ssh_key_free(key);
        return text;
    }

    // Returns only when known_hosts holds this very key; every other answer throws. The failures
    // are permanent, because the user has to act before another try can succeed.
    void checkHostKey() {
        // Makes the suggested command usable as it stands: port 2222 gives "ssh -p 2222
        // user@host", and no port leaves the option out.
        const std::string port =
            target_.port != 0 ? "-p " + std::to_string(target_.port) + " " : "";
        switch (ssh_session_is_known_server(session_)) {
        case SSH_KNOWN_HOSTS_OK:
            return;
        case SSH_KNOWN_HOSTS_CHANGED:
        case SSH_KNOWN_HOSTS_OTHER:
            failConnecting("the host key of " + target_.host + " (" + fingerprint() +
                               ") is not the one ~/.ssh/known_hosts holds for it: someone may "
                               "be in between; if the server's key was changed, remove the old "
                               "one with: ssh-keygen -R " +
                               target_.host +
                               ", then connect once "
                               "with: ssh " +
                               port + userAtHost(),
                           true);
        case SSH_KNOWN_HOSTS_UNKNOWN:
        case SSH_KNOWN_HOSTS_NOT_FOUND:
            failConnecting(target_.host + " is not a known host: its key (" + fingerprint() +
                               ") is not in ~/.ssh/known_hosts; check the key with the server's "
                               "administrator, then add it by connecting once with: ssh " +
                               port + userAtHost(),
                           true);
        case SSH_KNOWN_HOSTS_ERROR:
            break;
        }
        failConnecting(std::string("cannot check the host key: ") + ssh_get_error(session_), true);
    }

    void disconnect() {
        // The SFTP channel belongs to the session, so it goes first. Calling this with nothing
        // open is harmless, which lets the destructor and failConnecting() call it at any stage.
        sftp_.reset();
        if (session_ != nullptr) {
            ssh_disconnect(session_);
            ssh_free(session_);
            session_ = nullptr;
        }
    }

    PublishTarget target_;
    Warn warn_;
    ssh_session session_ = nullptr;
    std::optional<Sftp> sftp_;
    bool toldNotAtomic_ = false;
};

// Undoes percent-encoding, as "my%20pages" to "my pages". Length 0 tells libcurl to measure the
// text itself.
std::string decoded(const char* part) {
    char* text = curl_easy_unescape(nullptr, part, 0, nullptr);
    if (text == nullptr) {
        throw std::bad_alloc();
    }
    std::string result = text;
    curl_free(text);
    return result;
}

// Returns the target, or the text of a usage error. The parts are read as written in the URL,
// still encoded; user and path are decoded where they are stored.
std::variant<PublishTarget, std::string> parseUrl(const std::string& url) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) {
        throw std::bad_alloc();
    }
    const auto part = [&](CURLUPart which) -> std::optional<std::string> {
        char* text = nullptr;
        if (curl_url_get(parsed, which, &text, 0) != CURLUE_OK) {
            return std::nullopt;
        }
        std::string result = text;
        curl_free(text);
        return result;
    };
    // Frees the parsed URL on each of the returns below, and when an exception leaves the
    // function.
    struct Free {
        CURLU* url;
        ~Free() { curl_url_cleanup(url); }
    } freed{parsed};
    const char* kShareOnly = ": a file:// URL names a folder of this computer (file:///FOLDER/)";
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        if (url.rfind("file://", 0) == 0) {
            return url + kShareOnly;
        }
        return "--publish: not a URL; expected sftp://HOST/FOLDER/, ftp://, ftps:// or "
               "file:///FOLDER/";
    }
    // Comes before the refusals below, which repeat the URL in their messages.
    if (part(CURLUPART_PASSWORD)) {
        // Not echoed: the password must not reach a log either.
        return "--publish: a password in the URL would show in the list of processes and in the "
               "shell's history; put it in ~/.netrc (or the file --netrc-file names), or "
               "use an SSH key for sftp://";
    }
    if (part(CURLUPART_QUERY) || part(CURLUPART_FRAGMENT)) {
        return url + ": a folder's URL has no ?query or #fragment";
    }
    PublishTarget target;
    const std::string scheme = part(CURLUPART_SCHEME).value_or("");
    if (scheme == "sftp") {
        target.kind = PublishTarget::Kind::Sftp;
    } else if (scheme == "ftp" || scheme == "ftps") {
        target.kind = PublishTarget::Kind::Ftp;
    } else if (scheme == "file") {
        target.kind = PublishTarget::Kind::File;
    } else {
        return url + ": --publish takes sftp://, ftp://, ftps:// or file:// URLs";
    }
    target.host = part(CURLUPART_HOST).value_or("");
    // Present only when the URL names a port; otherwise port stays 0, the scheme's own. libcurl
    // has already checked that it is a number in range.
    if (const auto port = part(CURLUPART_PORT)) {
        target.port = static_cast<unsigned>(std::stoul(*port));
    }
    if (const auto user = part(CURLUPART_USER)) {
        target.user = decoded(user->c_str());
    }
    std::string path = decoded(part(CURLUPART_PATH).value_or("/").c_str());
    // Names are appended directly to the folder, so "/pages" becomes "/pages/". Doing this first
    // also lets "/~" match the login folder test below.
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    if (target.kind == PublishTarget::Kind::File && !target.host.empty() &&
        target.host != "localhost") {
        return url + kShareOnly;
    }
    if (target.kind == PublishTarget::Kind::Sftp && path.rfind("/~/", 0) == 0) {
        // Drops the leading "/~/": "/~/site/" becomes "site/", which the server takes from the
        // login folder, and "/~/" becomes the empty string.
        path = path.substr(3); // the login folder's own, as ssh's ~/
    }
    target.folder = path;
    // The URL as libcurl writes it back, still encoded: FTP uploads append the escaped name to it,
    // and the watch's arrival lines show it.
    target.url = *part(CURLUPART_URL);
    if (target.url.back() != '/') {
        target.url += '/';
    }
    if (target.host.empty() && target.kind != PublishTarget::Kind::File) {
        return url + ": no host";
    }
    return target;
}

std::unique_ptr<Transport> connect(const PublishTarget& target, const PublishOptions& options,
                                   Warn warn) {
    static std::once_flag curlReady;
    // libcurl wants its global setup done before the first handle is made; call_once keeps that to
    // a single run even with several publishers.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (target.kind == PublishTarget::Kind::Sftp) {
        return std::make_unique<SftpTransport>(target, std::move(warn));
    }
    return std::make_unique<FtpTransport>(target, options);
}

} // namespace

} // namespace cli

// The module's one way in. C linkage keeps the name unmangled, so it can be looked up as a plain
// string, and the default visibility exports it. The table is static, so the pointer stays valid
// while the module is loaded.
extern "C" __attribute__((visibility("default"))) const cli::RemoteLibrary* talvoraRemoteLibrary() {
    static const cli::RemoteLibrary library{cli::parseUrl, cli::connect};
    return &library;
}
