#!/usr/bin/python3
"""A second real FTP server for the tests: vsftpd on 127.0.0.1, behind a counting relay.

vsftpd runs in the foreground as whoever starts this script (root in CI, a developer's own
account), with anonymous logins ("anonymous" or "ftp", any password) into --root, its own
configuration and protocol log in a temporary folder. Clients reach it through a relay on a port
the system chooses; the relay passes every byte on as it came, except the port in a passive-mode
reply, which it replaces by one of its own so that it sees each data connection too.

Prints "PORT <n>" once it listens, then serves until it is stopped, its parent goes away or its
lifetime has passed. With --commands it prints "CMD <line>" for every command (a password
masked); with --transfers "LISTED <bytes>" after each listing and "SENT <bytes>" after each file.
"""
import argparse
import ctypes
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

from ftp_peer import add_common_options, arrive_after_listing

PROGRAM_FOLDERS = ("/usr/sbin", "/usr/bin", "/sbin", "/bin")
LISTINGS = ("LIST", "NLST", "MLSD")
# A data connection that carries nothing for this long is given up.
DATA_IDLE_SECONDS = 120
MAX_LINE = 65536

lock = threading.Lock()


def say(*words):
    with lock:
        print(*words, flush=True)


def die_with_parent():
    """Run in vsftpd's process before it starts: it gets SIGTERM when this script goes."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def at_once(sock):
    """The relay sends each piece on as it came: under Nagle's algorithm a short reply waits for
    the client's delayed acknowledgement of the one before, some 40 ms a transfer."""
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return sock


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def write_config(folder, root, port):
    empty = os.path.join(folder, "empty")
    os.makedirs(empty, exist_ok=True)
    path = os.path.join(folder, "vsftpd.conf")
    settings = {
        "listen": "YES",
        "listen_ipv6": "NO",
        "listen_address": "127.0.0.1",
        "listen_port": port,
        "background": "NO",
        # No change of user, no chroot: what root may do and an ordinary account may not.
        "run_as_launching_user": "YES",
        "seccomp_sandbox": "NO",
        "secure_chroot_dir": empty,
        "anonymous_enable": "YES",
        "anon_root": root,
        # The tests' files carry the creating account's umask.
        "anon_world_readable_only": "NO",
        "local_enable": "NO",
        "write_enable": "NO",
        "dirmessage_enable": "NO",
        "pasv_enable": "YES",
        "pasv_address": "127.0.0.1",
        # The relay counts passive transfers only.
        "port_enable": "NO",
        "xferlog_enable": "YES",
        "xferlog_std_format": "NO",
        "log_ftp_protocol": "YES",
        "vsftpd_log_file": os.path.join(folder, "vsftpd.log"),
        "ftpd_banner": "Test server ready.",
    }
    with open(path, "w", encoding="utf-8") as f:
        for key, value in settings.items():
            f.write("%s=%s\n" % (key, value))
    return path


def start_vsftpd(folder, root, deadline):
    """vsftpd listening on a port of its own; a port taken meanwhile is tried again."""
    search = os.pathsep.join([os.environ.get("PATH", os.defpath)] + list(PROGRAM_FOLDERS))
    program = shutil.which("vsftpd", path=search)
    if not program:
        sys.exit("vsftpd is not installed")
    why = ""
    for _ in range(5):
        port = free_port()
        config = write_config(folder, root, port)
        # vsftpd writes why it cannot start to its standard input, which must be a socket.
        ours, theirs = socket.socketpair()
        process = subprocess.Popen([program, config], stdin=theirs, stdout=subprocess.DEVNULL,
                                   stderr=sys.stderr, start_new_session=True,
                                   preexec_fn=die_with_parent)
        theirs.close()
        up = time.monotonic() + 10
        while time.monotonic() < min(up, deadline) and process.poll() is None:
            try:
                with socket.create_connection(("127.0.0.1", port), timeout=1):
                    ours.close()
                    return process, port
            except OSError:
                time.sleep(0.05)
        ours.settimeout(0.5)
        try:
            why = ours.recv(4096).decode("utf-8", "replace").strip()
        except OSError:
            pass
        ours.close()
        stop_vsftpd(process)
    sys.exit("vsftpd did not start: " + why)


def stop_vsftpd(process):
    # Its sessions are in its process group.
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except OSError:
        pass
    try:
        process.wait(timeout=3)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except OSError:
            pass
        process.wait(timeout=3)


class DataRelay(threading.Thread):
    """One passive data connection: the client's, accepted here, to vsftpd's port."""

    def __init__(self, session, server_port):
        super().__init__(daemon=True)
        self.session = session
        self.server_port = server_port
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.listener.settimeout(DATA_IDLE_SECONDS)
        self.port = self.listener.getsockname()[1]
        # Set from the command that the client sends next, before vsftpd sees it.
        self.verb = None
        self.argument = ""
        self.folder = None

    def run(self):
        try:
            client, _ = self.listener.accept()
        except OSError:
            return
        finally:
            self.listener.close()
        try:
            server = at_once(socket.create_connection(("127.0.0.1", self.server_port),
                                                      timeout=10))
        except OSError:
            client.close()
            return
        at_once(client)
        received = 0
        client_open = True
        try:
            while True:
                readable, _, _ = select.select([client, server] if client_open else [server],
                                               [], [], DATA_IDLE_SECONDS)
                if not readable:
                    break
                if server in readable:
                    data = server.recv(65536)
                    if not data:
                        break
                    received += len(data)
                    client.sendall(data)
                if client_open and client in readable:
                    data = client.recv(65536)
                    if data:
                        server.sendall(data)
                    else:
                        client_open = False
                        server.shutdown(socket.SHUT_WR)
            # Told before the client sees the end of the data, as the end of a transfer is.
            self.session.transferred(self, received)
        except OSError:
            pass
        finally:
            server.close()
            client.close()


class Session(threading.Thread):
    """One control connection, relayed line by line to a connection of vsftpd's own."""

    def __init__(self, relay, client):
        super().__init__(daemon=True)
        self.relay = relay
        self.client = client
        self.server = None
        self.folder = relay.root
        self.pending = None

    def run(self):
        try:
            self.server = at_once(socket.create_connection(("127.0.0.1",
                                                            self.relay.vsftpd_port),
                                                           timeout=10))
            self.server.settimeout(None)
        except OSError:
            self.client.close()
            return
        replies = threading.Thread(target=self.pump, args=(self.server, self.client,
                                                            self.on_reply), daemon=True)
        replies.start()
        self.pump(self.client, self.server, self.on_command)
        replies.join(timeout=5)

    def pump(self, source, sink, on_line):
        buffer = b""
        try:
            while len(buffer) <= MAX_LINE:
                data = source.recv(65536)
                if not data:
                    break
                buffer += data
                while b"\n" in buffer:
                    line, buffer = buffer.split(b"\n", 1)
                    sink.sendall(on_line(line + b"\n"))
        except OSError:
            pass
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def on_command(self, raw):
        text = raw.rstrip(b"\r\n").decode("utf-8", "replace")
        verb, _, argument = text.partition(" ")
        verb = verb.upper()
        if self.relay.args.commands:
            say("CMD", "PASS ****" if verb == "PASS" else text)
        if verb == "CWD" and argument:
            self.folder = os.path.normpath(os.path.join(self.folder, argument))
        elif verb == "CDUP":
            self.folder = os.path.dirname(self.folder)
        elif self.pending is not None and verb in LISTINGS + ("RETR", "STOR", "APPE"):
            self.pending.verb = verb
            self.pending.argument = argument
            self.pending.folder = self.folder
            self.pending = None
        return raw

    def on_reply(self, raw):
        text = raw.rstrip(b"\r\n").decode("utf-8", "replace")
        port = None
        if text.startswith("229 ") and "(|||" in text:
            port = int(text.split("(|||", 1)[1].split("|", 1)[0])
        elif text.startswith("227 ") and "(" in text:
            numbers = text.split("(", 1)[1].split(")", 1)[0].split(",")
            port = int(numbers[4]) * 256 + int(numbers[5])
        if port is None:
            return raw
        data = DataRelay(self, port)
        self.pending = data
        data.start()
        if text.startswith("229 "):
            return b"229 Entering Extended Passive Mode (|||%d|)\r\n" % data.port
        return b"227 Entering Passive Mode (127,0,0,1,%d,%d).\r\n" % (data.port // 256,
                                                                       data.port % 256)

    def transferred(self, data, received):
        args = self.relay.args
        if data.verb in LISTINGS:
            if data.verb == "LIST" and not data.argument:
                inside = os.path.relpath(data.folder, self.relay.root)
                listed = "/" if inside == "." else "/" + inside
                arrive_after_listing(args, listed, data.folder, say)
            if args.transfers:
                say("LISTED", received)
        elif data.verb == "RETR" and args.transfers:
            say("SENT", received)


class Relay:
    def __init__(self, args, vsftpd_port):
        self.args = args
        self.root = os.path.normpath(os.path.abspath(args.root))
        self.vsftpd_port = vsftpd_port


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True, help="the folder anonymous users log in to")
    parser.add_argument("--quiet", action="store_true",
                        help="leave vsftpd's own log out of the error output")
    add_common_options(parser)
    args = parser.parse_args()

    # A stop runs the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    deadline = time.monotonic() + args.lifetime
    parent = os.getppid()
    with tempfile.TemporaryDirectory(prefix="vsftpd-") as folder:
        process, vsftpd_port = start_vsftpd(folder, args.root, deadline)
        try:
            relay = Relay(args, vsftpd_port)
            listener = socket.socket()
            listener.bind(("127.0.0.1", 0))
            listener.listen(16)
            listener.settimeout(0.2)
            say("PORT", listener.getsockname()[1])
            while time.monotonic() < deadline and os.getppid() == parent and \
                    process.poll() is None:
                try:
                    client, _ = listener.accept()
                except socket.timeout:
                    continue
                client.settimeout(None)
                Session(relay, at_once(client)).start()
            listener.close()
        finally:
            stop_vsftpd(process)
            log = os.path.join(folder, "vsftpd.log")
            if not args.quiet and os.path.exists(log):
                with open(log, encoding="utf-8", errors="replace") as f:
                    sys.stderr.write(f.read())


if __name__ == "__main__":
    main()
