#!/usr/bin/python3
"""A real FTP server for the tests: pyftpdlib on 127.0.0.1, on a port the system chooses.

Prints "PORT <n>" once it listens, then serves until it is stopped, its parent goes away or its
lifetime has passed. With --transfers it also prints "LISTED <bytes>" for every listing it sent
and "SENT <bytes>" for every file; with --replies "REPLIED <line>" once a reply has gone out.
"""
import argparse
import logging
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler, _FileReadWriteError
from pyftpdlib.servers import FTPServer

from ftp_peer import add_common_options, arrive_after_listing


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", action="append", default=[], metavar="NAME:PASSWORD")
    parser.add_argument("--home", action="append", default=[], metavar="NAME=FOLDER",
                        help="the folder that user sees as the root, instead of --root")
    parser.add_argument("--anonymous", action="store_true", help="anonymous users may write too")
    parser.add_argument("--masquerade", help="address to put into PASV replies")
    parser.add_argument("--quiet", action="store_true", help="log warnings only")
    parser.add_argument("--login-folder", help="the folder a user is in after logging in, "
                                               "a path inside the root such as /data")
    add_common_options(parser)
    parser.add_argument("--replies", action="store_true",
                        help='print "REPLIED <line>" once a reply is sent')
    parser.add_argument("--refuse-epsv", action="store_true",
                        help="answer EPSV with 502, as servers that know only PASV do")
    parser.add_argument("--throttle", type=int, default=0, metavar="BYTES",
                        help="about this many bytes a second on each data connection, sent in "
                             "bursts of two buffers (0: no limit)")
    parser.add_argument("--refuse-list", metavar="FOLDER",
                        help="answer every listing of FOLDER (such as /upload) with 550, as a "
                             "drop folder that may only be written to does")
    parser.add_argument("--list-names",
                        choices=("folder", "refuse", "refuse-450", "refuse-501", "path",
                                 "rooted-path", "total-0"),
                        help="how LIST of a name or a pattern in a folder is answered: with the "
                             "whole folder, as servers that ignore the argument do; with 550 "
                             "(450) whether the file is there or not, as servers that list "
                             "folders only do; with 501, as servers whose LIST takes no "
                             "argument do; with the file's line naming it by its path inside "
                             "the root, without (path) or with (rooted-path) the leading /; or "
                             'with "total 0" alone')
    parser.add_argument("--list-patterns", choices=("refuse", "refuse-450", "refuse-501"),
                        help="as --list-names, for an argument holding * or ?")
    parser.add_argument("--busy-name", action="append", default=[], metavar="NAME",
                        help='answer LIST of NAME with 450 "file busy", as a server does while '
                             "the file is being written")
    parser.add_argument("--break-list", action="append", default=[], metavar="FOLDER[=N]",
                        help="break the first N listings of FOLDER (all when N is left out) off "
                             "with 426 after half of the listing")
    parser.add_argument("--cut-list", action="append", default=[], metavar="FOLDER[=N]",
                        help="send only the first half of the first N listings of FOLDER (all "
                             "when N is left out), ending in the middle of a line, and end them "
                             "with 226 all the same")
    parser.add_argument("--refuse-retr", action="store_true",
                        help="answer every RETR with 550, as a server whose files may not be "
                             "read does")
    parser.add_argument("--unavailable", action="store_true",
                        help="greet every connection with 421 and close it, as a server that "
                             "is not in service does")
    parser.add_argument("--refuse-stor", action="append", default=[], metavar="NAME",
                        help="answer STOR of a file named NAME with 452, as a full disk does")
    parser.add_argument("--hold-first-retr", metavar="PATH",
                        help="answer the first RETR only once PATH is gone (at most two minutes), "
                             "so that a test can act while a download is under way")
    parser.add_argument("--stall-retr", type=int, metavar="BYTES",
                        help="send only the first BYTES of every file, then hold its data "
                             "connection open without sending (at most two minutes)")
    parser.add_argument("--drop-retr", type=int, metavar="BYTES",
                        help="send only the first BYTES of every file, then close its data "
                             'connection and the control connection, as a line that goes down; '
                             'prints "DROPPED <bytes>"')
    parser.add_argument("--whole-retrs", type=int, default=0, metavar="N",
                        help="with --stall-retr or --drop-retr, send the first N files whole")
    args = parser.parse_args()

    logging.basicConfig(stream=sys.stderr, level=logging.WARNING if args.quiet else logging.INFO)

    homes = dict(entry.partition("=")[::2] for entry in args.home)
    authorizer = DummyAuthorizer()
    for entry in args.user:
        name, _, password = entry.partition(":")
        authorizer.add_user(name, password, homes.get(name, args.root), perm="elradfmwMT")
    if args.anonymous:
        authorizer.add_anonymous(args.root, perm="elradfmw")

    class CountingProducer:
        """Hands on a listing's chunks and prints their sum once it is spent."""

        def __init__(self, inner):
            self.inner = inner
            self.total = 0
            self.spent = False

        def more(self):
            chunk = self.inner.more()
            if chunk:
                self.total += len(chunk)
            elif not self.spent:
                self.spent = True
                print("LISTED", self.total, flush=True)
            return chunk

    def faults_of(entries):
        """FOLDER[=N] entries: each folder's count of listings still to spoil, -1 for all."""
        out = {}
        for entry in entries:
            folder, _, times = entry.partition("=")
            out[folder.rstrip("/") or "/"] = int(times) if times else -1
        return out

    breaks = faults_of(args.break_list)
    cuts = faults_of(args.cut_list)

    def spoils(faults, folder):
        left = faults.get(folder.rstrip("/") or "/", 0)
        if left == 0:
            return False
        faults[folder.rstrip("/") or "/"] = left - 1 if left > 0 else -1
        return True

    class OneChunk:
        def __init__(self, data):
            self.data = data

        def more(self):
            data, self.data = self.data, b""
            return data

    class Spoiled:
        """The first half of a listing, cut in the middle of a line; then the end of the data
        (cut) or an error that breaks the transfer off with 426 (broken)."""

        def __init__(self, inner, broken):
            whole = b""
            for _ in range(100000):
                chunk = inner.more()
                if not chunk:
                    break
                whole += chunk
            cut = len(whole) // 2
            while cut > 1 and whole[cut - 1:cut] in (b"\r", b"\n"):
                cut -= 1
            self.data = whole[:cut]
            self.broken = broken

        def more(self):
            data, self.data = self.data, b""
            if not data and self.broken:
                self.broken = False
                # pyftpdlib answers 426 with the "errno" of this error as its reason.
                error = _FileReadWriteError()
                error.errno = "Connection closed"
                raise error
            return data

    class Handler(FTPHandler):
        spoiling = None

        def handle(self):
            if args.unavailable:
                self.respond("421 Service not available, closing control connection.")
                self.close_when_done()
                return
            super().handle()

        def on_login(self, username):
            if args.login_folder:
                self.fs.cwd = args.login_folder

        def pre_process_command(self, line, cmd, arg):
            if args.commands:
                print("CMD", "PASS ****" if cmd == "PASS" else line, flush=True)
            return super().pre_process_command(line, cmd, arg)

        def respond(self, resp, *rest, **named):
            super().respond(resp, *rest, **named)
            if args.replies:
                print("REPLIED", resp, flush=True)

        def listing_refused(self, path):
            if not args.refuse_list:
                return False
            if self.fs.fs2ftp(path).rstrip("/") != args.refuse_list.rstrip("/"):
                return False
            self.respond("550 Permission denied.")
            return True

        def answer_name(self, path, how):
            """LIST of a name or pattern answered as how says; None when answered, else the
            path to list."""
            if how == "refuse":
                self.respond("550 No such file or directory.")
            elif how == "refuse-450":
                self.respond("450 No files found.")
            elif how == "refuse-501":
                self.respond("501 Syntax error in parameters or arguments.")
            elif how == "total-0":
                self.push_dtp_data(OneChunk(b"total 0\r\n"), isproducer=True, cmd="LIST")
            elif how in ("path", "rooted-path"):
                if not self.fs.isfile(path):
                    self.respond("550 No such file or directory.")
                    return None
                inside = self.fs.fs2ftp(path)
                named = inside if how == "rooted-path" else inside.lstrip("/")
                basedir, filename = os.path.split(path)
                lines = b"".join(self.fs.format_list(basedir, [filename]))
                lines = lines.replace(filename.encode() + b"\r\n", named.encode() + b"\r\n")
                self.push_dtp_data(OneChunk(lines), isproducer=True, cmd="LIST")
            elif how == "folder":
                return self.fs.ftp2fs(self.fs.cwd)
            else:
                return path
            return None

        def ftp_LIST(self, path):
            if self.listing_refused(path):
                return None
            listed_path = self.fs.fs2ftp(path)
            if listed_path != self.fs.cwd:
                if os.path.basename(listed_path) in args.busy_name:
                    self.respond("450 File busy.")
                    return None
                pattern = any(c in os.path.basename(listed_path) for c in "*?")
                how = args.list_patterns if pattern and args.list_patterns else args.list_names
                path = self.answer_name(path, how)
                if path is None:
                    return None
            else:
                if spoils(breaks, listed_path):
                    self.spoiling = "broken"
                elif spoils(cuts, listed_path):
                    self.spoiling = "cut"
            listed = super().ftp_LIST(path)
            self.spoiling = None
            # The listing has read the folder's names; the file comes after them.
            if listed:
                arrive_after_listing(args, self.fs.fs2ftp(path), path,
                                     lambda *words: print(*words, flush=True))
            return listed

        def ftp_NLST(self, path):
            if not self.listing_refused(path):
                return super().ftp_NLST(path)

        def ftp_MLSD(self, path):
            if not self.listing_refused(path):
                return super().ftp_MLSD(path)

        def ftp_STOR(self, file, mode="w"):
            if os.path.basename(file) in args.refuse_stor:
                self.respond("452 Insufficient storage space.")
                return
            return super().ftp_STOR(file, mode)

        def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
            if self.spoiling and cmd == "LIST" and isproducer:
                data = Spoiled(data, self.spoiling == "broken")
            if args.transfers and cmd == "LIST" and isproducer:
                data = CountingProducer(data)
            return super().push_dtp_data(data, isproducer, file, cmd)

        def log_transfer(self, cmd, filename, receive, completed, elapsed, bytes):
            if args.transfers and cmd == "RETR":
                print("SENT", bytes, flush=True)
            return super().log_transfer(cmd, filename, receive, completed, elapsed, bytes)

        def ftp_RETR(self, file):
            if args.refuse_retr:
                self.respond("550 Permission denied.")
                return None
            if args.hold_first_retr:
                # The one client waits on this reply, so holding the loop holds nothing else.
                deadline = time.monotonic() + 120
                while os.path.exists(args.hold_first_retr) and time.monotonic() < deadline:
                    time.sleep(0.05)
                args.hold_first_retr = None
            return super().ftp_RETR(file)

    if args.refuse_epsv:
        class PasvOnly(Handler):
            def ftp_EPSV(self, line):
                self.respond("502 Command not implemented.")

        Handler = PasvOnly

    Handler.authorizer = authorizer
    Handler.banner = "Test server ready."
    Handler.auth_failed_timeout = 0
    if args.masquerade:
        Handler.masquerade_address = args.masquerade
    cut = args.stall_retr if args.stall_retr is not None else args.drop_retr
    if cut is not None:
        class Stalling(DTPHandler):
            """Sends a file's first bytes, then nothing, until the client gives up, or drops
            the connection."""
            whole = args.whole_retrs

            def __init__(self, sock, cmd_channel):
                super().__init__(sock, cmd_channel)
                self.sent = 0
                self.waking = None
                self.counted = False
                self.stalls = True

            def use_sendfile(self):
                return False

            def send(self, data):
                if self.receive or self.file_obj is None or self.waking is not None:
                    return super().send(data)
                if not self.counted:
                    self.counted = True
                    self.stalls = Stalling.whole <= 0
                    Stalling.whole -= 1
                if not self.stalls:
                    return super().send(data)
                sent = super().send(data[:max(cut - self.sent, 0)]) if self.sent < cut else 0
                self.sent += sent
                if self.sent >= cut:
                    self.del_channel()
                    if args.drop_retr is not None:
                        print("DROPPED", self.sent, flush=True)
                        # Once this send has returned: the control connection takes this one.
                        self.waking = self.ioloop.call_later(0, self.cmd_channel.close,
                                                             _errback=self.handle_error)
                        return sent
                    print("STALLED", self.sent, flush=True)
                    self.waking = self.ioloop.call_later(
                        120, lambda: self.add_channel(events=self.ioloop.WRITE),
                        _errback=self.handle_error)
                return sent

            def close(self):
                if self.waking is not None and not self.waking.cancelled:
                    self.waking.cancel()
                super().close()

        Handler.dtp_handler = Stalling
    if args.throttle > 0:
        class Throttled(ThrottledDTPHandler):
            read_limit = args.throttle
            write_limit = args.throttle

        Handler.dtp_handler = Throttled

    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT", server.socket.getsockname()[1], flush=True)

    parent = os.getppid()
    deadline = time.monotonic() + args.lifetime
    try:
        while time.monotonic() < deadline and os.getppid() == parent:
            server.serve_forever(timeout=0.2, blocking=False, handle_exit=False)
    finally:
        server.close_all()


if __name__ == "__main__":
    main()
