#!/usr/bin/python3
"""A scripted FTP server for the faults a real server rarely shows.

Serves one control connection at a time on 127.0.0.1 (a port the system chooses) and behaves
like a plain server except where the scenario named on the command line says otherwise.
Prints "PORT <n>" once it listens, "CMD <line>" for every command it reads, "STORED <size>"
after an upload, "DROPPED" when it has closed the connection in the middle of a download,
"FOREIGN CLOSED" when the client drops a data connection made from a foreign address, "DECOY
REACHED" or "DECOY UNTOUCHED" at the end of a session whose passive reply named another
address, "STALL ENDED" when a stalled download's data connection is gone, "SILENT <line>" for a
command it leaves unanswered, "GONE" when it stops serving altogether, and "CUT <n>" or
"SENT ALL <n>" after a download far larger than its listed size, with the bytes it got to send.
Every loop is bounded in count and in time.
"""
import socket
import time

from scripted_server import MAX_READS, Connection, say, serve

# What RETR serves: 10 240 bytes that show any shift or loss.
CONTENT = bytes(range(256)) * 40
LISTING = (b"-rw-r--r--   1 owner    group        10240 Mar 03 10:15 data.bin\r\n"
           b"drwxr-xr-x   2 owner    group         4096 Jan 12  2023 archive\r\n")
# Names no real server would serve; none of them may become a file outside the client's folder.
HOSTILE_LISTING = (b"-rw-r--r--   1 owner    group          100 Mar 03  2023 ../x\r\n"
                   b"-rw-r--r--   1 owner    group          100 Mar 03  2023 ..\r\n"
                   b"-rw-r--r--   1 owner    group          100 Mar 03  2023 up\\..\\y\r\n"
                   b"-rw-r--r--   1 owner    group          100 Mar 03  2023 a/b\r\n"
                   b"-rw-r--r--   1 owner    group          100 Mar 03  2023 ok.bin\r\n")

# Two files of one download, for a connection lost in the second and a resume after it.
TWO_FILES = (b"-rw-r--r--   1 owner    group        10240 Mar 03 10:15 first.bin\r\n"
             b"-rw-r--r--   1 owner    group        10240 Mar 03 10:15 second.bin\r\n")
# What "drop-second" sends of second.bin before it closes every connection.
DROP_AFTER = 4096

MAX_COMMANDS = 200
PAUSE = 0.15

# The RETRs "first-retr-silent" has left unanswered; it stays silent on one in all its sessions.
UNANSWERED = []


class Session(Connection):
    def __init__(self, conn, scenario, deadline):
        super().__init__(conn, scenario, deadline)
        self.passive = None
        self.active = None
        self.rest = 0
        self.decoy = None
        self.cwd = "/home/ftp"
        # The whole server ends with this connection.
        self.last = False

    def readline(self):
        line = self.read_line()
        return None if line is None else line.decode("latin-1")

    def drop_passive(self):
        if self.passive is not None:
            self.passive.close()
            self.passive = None

    def open_data(self):
        if self.passive is not None:
            self.passive.settimeout(5)
            try:
                conn, _ = self.passive.accept()
            finally:
                self.passive.close()
                self.passive = None
            return conn
        if self.scenario == "foreign-active":
            self.foreign_attempt()
        conn = socket.create_connection(self.active, timeout=5)
        return conn

    def foreign_attempt(self):
        """Connects to the client's data port from another local address first."""
        intruder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        intruder.settimeout(2)
        try:
            intruder.bind(("127.0.0.2", 0))
            intruder.connect(self.active)
            intruder.sendall(b"INTRUDER")
            if intruder.recv(16) == b"":
                say("FOREIGN CLOSED")
        except ConnectionResetError:
            say("FOREIGN CLOSED")
        except OSError as e:
            say("FOREIGN ERROR", e)
        finally:
            intruder.close()

    def transfer_out(self, payload):
        self.send(b"150 Opening data connection.\r\n")
        data = self.open_data()
        data.sendall(payload)
        if self.scenario == "reply-before-close":
            self.send(b"226 Transfer complete.\r\n")
            time.sleep(PAUSE)
            data.close()
        elif self.scenario == "close-before-reply":
            data.close()
            time.sleep(PAUSE)
            self.send(b"226 Transfer complete.\r\n")
        else:
            data.close()
            self.send(b"226 Transfer complete.\r\n")

    def transfer_in(self):
        self.send(b"150 Ready to receive.\r\n")
        data = self.open_data()
        data.settimeout(5)
        received = b""
        for _ in range(MAX_READS):
            if self.deadline.passed():
                break
            chunk = data.recv(65536)
            if not chunk:
                break
            received += chunk
        data.close()
        say("STORED", len(received))
        self.send(b"226 Transfer complete.\r\n")

    def greet(self):
        s = self.scenario
        if s == "greeting-421":
            self.send(b"421 Service not available, closing control connection.\r\n")
            return False
        if s == "split":
            self.send(b"220-Welcome to the\r\n", PAUSE, b"220 fault server.\r\n")
        elif s == "nul":
            self.send(b"220 Ready\x00 now.\r\n")
        elif s == "long-line":
            self.send(b"220 " + b"x" * 10000 + b"\r\n")
        elif s == "long-reply":
            line = b"220-" + b"y" * 96 + b"\r\n"
            self.send(line * 1000, b"220 Ready.\r\n")
        elif s == "silent-greeting":
            pass
        else:
            self.send(b"220 Ready.\r\n")
        return True

    def handle(self, verb, arg):
        fault = FAULTS.get((self.scenario, verb))
        if fault is not None:
            return fault(self, arg)
        return self.handle_plain(verb, arg)

    def handle_plain(self, verb, arg):
        s = self.scenario
        if verb == "USER":
            if s == "split":
                self.send(b"33", PAUSE, b"1 Password required.\r\n")
            elif s == "user-230":
                self.send(b"230 No password needed.\r\n")
            else:
                self.send(b"331 Password required.\r\n")
        elif verb == "PASS":
            if s == "multi-line":
                self.send(b"230-Welcome aboard.\r\n"
                          b"  a line without the code\r\n"
                          b"230-Second line.\r\n"
                          b"230 Logged in.\r\n")
            else:
                self.send(b"230 Logged in.\r\n")
        elif verb == "PWD":
            self.send(b'257 "/home\\ftp" is the current directory.\r\n')
            if s == "silent":
                self.scenario = "mute"
        elif verb == "CWD":
            self.send(b"250 Directory changed.\r\n")
        elif verb == "TYPE":
            self.send(b"200 Type set.\r\n")
        elif verb == "PASV":
            self.passive = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            self.passive.bind(("127.0.0.1", 0))
            self.passive.listen(1)
            port = self.passive.getsockname()[1]
            numbers = "127,0,0,1,%d,%d" % (port // 256, port % 256)
            if s == "pasv-no-parentheses":
                self.send(("227 Entering Passive Mode " + numbers + "\r\n").encode())
            else:
                self.send(("227 Entering Passive Mode (" + numbers + ").\r\n").encode())
        elif verb == "PORT":
            parts = arg.split(",")
            self.active = (".".join(parts[:4]), int(parts[4]) * 256 + int(parts[5]))
            self.send(b"200 PORT command successful.\r\n")
        elif verb == "REST":
            if s == "rest-502":
                self.send(b"502 Command not implemented.\r\n")
            else:
                self.rest = int(arg)
                self.send(b"350 Restarting.\r\n")
        elif verb == "RETR":
            if s == "drop-second" and arg == "second.bin":
                self.send(b"150 Opening data connection.\r\n")
                data = self.open_data()
                data.sendall(CONTENT[self.rest:DROP_AFTER])
                data.close()
                say("DROPPED")
                return False
            self.transfer_out(CONTENT[self.rest:])
            self.rest = 0
        elif verb == "LIST":
            if s == "hostile-names":
                self.transfer_out(HOSTILE_LISTING)
            elif s in ("drop-second", "two-files"):
                self.transfer_out(TWO_FILES)
            else:
                self.transfer_out(LISTING)
        elif verb == "STOR":
            self.transfer_in()
        elif verb == "QUIT":
            self.send(b"221 Goodbye.\r\n")
            return False
        else:
            self.send(b"502 Command not implemented.\r\n")
        return True

    def run(self):
        try:
            self.serve_commands()
        finally:
            self.report_decoy()

    def report_decoy(self):
        if self.decoy is None:
            return
        self.decoy.settimeout(0.05)
        try:
            self.decoy.accept()[0].close()
            say("DECOY REACHED")
        except OSError:
            say("DECOY UNTOUCHED")
        self.decoy.close()
        self.decoy = None

    def serve_commands(self):
        if not self.greet():
            return
        for _ in range(MAX_COMMANDS):
            line = self.readline()
            if line is None:
                if self.last:
                    say("GONE")
                    raise SystemExit(0)
                return
            say("CMD", line)
            if self.scenario == "mute":
                continue
            verb, _, arg = line.partition(" ")
            if not self.handle(verb.upper(), arg):
                return


# The faults of a server that misbehaves on one command: (scenario, command) -> what it does
# instead; each returns whether the session goes on.
def pwd_unquoted(session, _):
    session.send(b"257 /home/ftp is the current directory.\r\n")
    return True


def pasv_decoy(session, _):
    """Names 127.0.0.2 in the reply; a decoy listens there on the same port and says so when
    anything reaches it, while the real data connection waits on 127.0.0.1."""
    for _ in range(20):
        decoy = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        decoy.bind(("127.0.0.2", 0))
        port = decoy.getsockname()[1]
        passive = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            passive.bind(("127.0.0.1", port))
        except OSError:
            decoy.close()
            passive.close()
            continue
        break
    decoy.listen(1)
    passive.listen(1)
    session.passive = passive
    session.decoy = decoy
    session.send(("227 Entering Passive Mode (127,0,0,2,%d,%d).\r\n"
                  % (port // 256, port % 256)).encode())
    return True


def retr_425(session, _):
    session.drop_passive()
    session.send(b"425 Can't open data connection.\r\n")
    return True


def retr_half_then(final):
    def retr(session, _):
        session.send(b"150 Opening data connection.\r\n")
        data = session.open_data()
        data.sendall(CONTENT[:len(CONTENT) // 2])
        data.close()
        session.send(final)
        return True
    return retr


def retr_stall(session, _):
    session.send(b"150 Opening data connection.\r\n")
    data = session.open_data()
    # Holds the data connection open and sends nothing until the client drops it.
    data.settimeout(0.2)
    for _ in range(300):
        if session.deadline.passed():
            break
        try:
            if data.recv(1) == b"":
                break
        except socket.timeout:
            continue
        except OSError:
            break
    data.close()
    say("STALL ENDED")
    return True


def retr_slow(session, _):
    """The whole file in small pieces, each well within the time-out, the whole well beyond."""
    session.send(b"150 Opening data connection.\r\n")
    data = session.open_data()
    piece = len(CONTENT) // 32
    for at in range(0, len(CONTENT), piece):
        data.sendall(CONTENT[at:at + piece])
        time.sleep(0.1)
    data.close()
    session.send(b"226 Transfer complete.\r\n")
    return True


def retr_first_silent(session, arg):
    """Never answers the first RETR, nor anything after it on that connection."""
    if UNANSWERED:
        session.handle_plain("RETR", arg)
        return True
    UNANSWERED.append(arg)
    say("SILENT", "RETR", arg)
    session.scenario = "mute"
    return True


def retr_silent_then_gone(session, arg):
    """Never answers the RETR, and takes no further connection once the client drops this one."""
    say("SILENT", "RETR", arg)
    session.scenario = "mute"
    session.last = True
    return True


def cwd_tracked(session, arg):
    """Changes the folder the way a real server does and quotes it; PWD then gives it."""
    folder = arg if arg.startswith("/") else session.cwd.rstrip("/") + "/" + arg
    session.cwd = folder.rstrip("/") or "/"
    session.send(('250 "%s" is the current directory.\r\n' % session.cwd).encode())
    return True


def pwd_tracked(session, _):
    session.send(('257 "%s" is the current directory.\r\n' % session.cwd).encode())
    return True


# A root whose listing names a file of its sub-folder by its path, and that sub-folder.
KEYED_TWICE_ROOT = (b"drwxr-xr-x   2 owner    group         4096 Jan 12  2023 sub\r\n"
                    b"-rw-r--r--   1 owner    group          100 Mar 03  2023 sub/x.bin\r\n")
KEYED_TWICE_SUB = b"-rw-r--r--   1 owner    group          100 Mar 03  2023 x.bin\r\n"


def list_by_folder(session, _):
    sub = session.cwd.endswith("/sub")
    session.transfer_out(KEYED_TWICE_SUB if sub else KEYED_TWICE_ROOT)
    return True


def list_of(listing):
    def list_(session, _):
        session.transfer_out(listing)
        return True
    return list_


def stor_552(session, _):
    session.drop_passive()
    session.send(b"552 Requested file action aborted: exceeded storage allocation.\r\n")
    return True


BAD_SIZE_LISTING = (b"-rw-r--r--   1 owner    group        10240 Mar 03 10:15 data.bin\r\n"
                    b"-rw-r--r--   1 owner    group        1O24O Mar 03 10:15 bad.bin\r\n")
CASE_TWINS_LISTING = (b"-rw-r--r--   1 owner    group        10240 Mar 03 10:15 Data.bin\r\n"
                      b"-rw-r--r--   1 owner    group          100 Mar 03 10:15 data.BIN\r\n")
# The names of a hostile archive, as a server might list them; only ok.bin is a plain name.
ARCHIVE_NAMES_LISTING = (b"-rw-r--r--   1 owner    group          100 Mar 03  2023 /abs\r\n"
                         b"-rw-r--r--   1 owner    group          100 Mar 03  2023 C:\\x\r\n"
                         b"-rw-r--r--   1 owner    group          100 Mar 03  2023 a/../../x\r\n"
                         b"-rw-r--r--   1 owner    group          100 Mar 03  2023 \r\n"
                         b"-rw-r--r--   1 owner    group          100 Mar 03  2023 nul\x00x\r\n"
                         b"-rw-r--r--   1 owner    group          100 Mar 03  2023 ok.bin\r\n")

# A file listed (or answered to SIZE) as 459 bytes whose download goes on far longer, beside
# one that is as listed; the second listing gives no size for the large one.
OVERSIZED_SIZE = 459
OVERSIZED_LISTING = (b"-rw-r--r--   1 owner    group          459 Mar 03 10:15 big.bin\r\n"
                     b"-rw-r--r--   1 owner    group        10240 Mar 03 10:15 data.bin\r\n")
UNSIZED_LISTING = (b"-rw-r--r--   1 owner    group          4S9 Mar 03 10:15 big.bin\r\n"
                   b"-rw-r--r--   1 owner    group        10240 Mar 03 10:15 data.bin\r\n")
# What the large download offers at most: far beyond what the sockets between hold.
OVERSIZED_TOTAL = 32 * 1024 * 1024


def retr_oversized(session, arg):
    if arg != "big.bin":
        session.transfer_out(CONTENT)
        return True
    session.send(b"150 Opening data connection.\r\n")
    data = session.open_data()
    data.settimeout(5)
    piece = bytes(range(256)) * 256
    sent = 0
    try:
        while sent < OVERSIZED_TOTAL and not session.deadline.passed():
            data.sendall(piece)
            sent += len(piece)
    except OSError:
        say("CUT", sent)
        data.close()
        session.send(b"426 Connection closed; transfer aborted.\r\n")
        return True
    data.close()
    say("SENT ALL", sent)
    session.send(b"226 Transfer complete.\r\n")
    return True


def size_reply(session, arg):
    size = OVERSIZED_SIZE if arg == "big.bin" else len(CONTENT)
    session.send(("213 %d\r\n" % size).encode())
    return True


def reply(text):
    def answer(session, _):
        session.send(text)
        return True
    return answer


FAULTS = {
    ("pass-530", "PASS"): reply(b"530 Login incorrect.\r\n"),
    # A proxy that takes its own log-in, then SITE or OPEN with the server's name.
    ("proxy", "SITE"): reply(b"200 Connected to the server.\r\n"),
    ("proxy", "OPEN"): reply(b"200 Connected to the server.\r\n"),
    ("pwd-unquoted", "PWD"): pwd_unquoted,
    ("pasv-decoy", "PASV"): pasv_decoy,
    ("retr-425", "RETR"): retr_425,
    ("half-then-426", "RETR"): retr_half_then(b"426 Connection closed; transfer aborted.\r\n"),
    ("half-then-226", "RETR"): retr_half_then(b"226 Transfer complete.\r\n"),
    ("stall-after-150", "RETR"): retr_stall,
    ("slow-but-steady", "RETR"): retr_slow,
    ("listing-bad-size", "LIST"): list_of(BAD_SIZE_LISTING),
    ("listing-case-twins", "LIST"): list_of(CASE_TWINS_LISTING),
    ("archive-names", "LIST"): list_of(ARCHIVE_NAMES_LISTING),
    ("stor-552", "STOR"): stor_552,
    ("first-retr-silent", "RETR"): retr_first_silent,
    ("first-retr-silent", "CWD"): cwd_tracked,
    ("first-retr-silent", "PWD"): pwd_tracked,
    ("first-retr-silent", "LIST"): list_of(TWO_FILES),
    ("first-retr-silent", "DELE"): reply(b"250 Deleted.\r\n"),
    ("retr-silent-then-gone", "RETR"): retr_silent_then_gone,
    ("retr-silent-then-gone", "LIST"): list_of(TWO_FILES),
    ("keyed-twice", "CWD"): cwd_tracked,
    ("keyed-twice", "PWD"): pwd_tracked,
    ("keyed-twice", "LIST"): list_by_folder,
    ("oversized", "LIST"): list_of(OVERSIZED_LISTING),
    ("oversized", "RETR"): retr_oversized,
    ("oversized-size-reply", "LIST"): list_of(UNSIZED_LISTING),
    ("oversized-size-reply", "SIZE"): size_reply,
    ("oversized-size-reply", "RETR"): retr_oversized,
}


if __name__ == "__main__":
    serve(Session)
