"""An FTP server for the publishing tests: on 127.0.0.1 only, one user, one folder.

Usage: ftp_server.py FOLDER PORT USER PASSWORD   (PORT 0: a free one)
Says "port N" on standard error once it listens, and serves until killed.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class UnbufferedFS(AbstractedFS):
    """Writes go straight to the disk: a full disk then fails the write itself, and the
    server answers the failure (a buffered file fails again as it closes, and Debian 12's
    pyftpdlib then never answers)."""

    def open(self, filename, mode):
        if "b" in mode and ("w" in mode or "a" in mode):
            return open(filename, mode, buffering=0)
        return super().open(filename, mode)


def main():
    folder, port, user, password = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    logging.basicConfig(level=logging.CRITICAL)
    users = DummyAuthorizer()
    users.add_user(user, password, folder, perm="elradfmw")
    FTPHandler.authorizer = users
    FTPHandler.abstracted_fs = UnbufferedFS
    server = FTPServer(("127.0.0.1", port), FTPHandler)
    print("port", server.socket.getsockname()[1], file=sys.stderr, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
