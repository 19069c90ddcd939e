"""What the scripted fault servers share: the deadline, a connection that sends in packets and
reads lines, and the loop that serves one connection at a time on 127.0.0.1.

A server prints "PORT <n>" once it listens. Every loop is bounded in count and in time, and the
server ends when its lifetime has passed or its parent has gone.
"""
import argparse
import os
import socket
import sys
import time

MAX_CONNECTIONS = 20
MAX_READS = 100000


def say(*words):
    print(*words, flush=True)


class Deadline:
    def __init__(self, seconds):
        self.end = time.monotonic() + seconds
        self.parent = os.getppid()

    def passed(self):
        return time.monotonic() >= self.end or os.getppid() != self.parent


class Connection:
    """One accepted connection; a subclass's run() plays the scenario on it."""

    # A line may not grow past this many bytes.
    max_buffer = 65536

    def __init__(self, conn, scenario, deadline):
        self.conn = conn
        self.scenario = scenario
        self.deadline = deadline
        self.buffer = b""

    def send(self, *pieces):
        """Sends each piece as its own packet; a number between pieces is a pause."""
        for piece in pieces:
            if isinstance(piece, float):
                time.sleep(piece)
            else:
                self.conn.sendall(piece)

    def read_line(self):
        """The next line without its CR LF, as bytes; None when the peer or the time is gone."""
        for _ in range(MAX_READS):
            if b"\r\n" in self.buffer:
                break
            if self.deadline.passed() or len(self.buffer) > self.max_buffer:
                return None
            try:
                chunk = self.conn.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                return None
            if not chunk:
                return None
            self.buffer += chunk
        else:
            return None
        line, _, self.buffer = self.buffer.partition(b"\r\n")
        return line


def serve(session_class):
    """Serves the scenario named on the command line with session_class(conn, scenario,
    deadline).run() for each connection."""
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario")
    parser.add_argument("--lifetime", type=float, default=60.0, help="seconds")
    args = parser.parse_args()

    deadline = Deadline(args.lifetime)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    listener.settimeout(0.2)
    say("PORT", listener.getsockname()[1])

    served = 0
    while served < MAX_CONNECTIONS and not deadline.passed():
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            continue
        served += 1
        conn.settimeout(0.2)
        try:
            session_class(conn, args.scenario, deadline).run()
        except OSError as e:
            print("session ended:", e, file=sys.stderr, flush=True)
        finally:
            conn.close()
    listener.close()
