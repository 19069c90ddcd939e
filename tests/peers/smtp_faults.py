#!/usr/bin/python3
"""A scripted SMTP server for the replies a real server rarely gives on cue.

Serves one connection at a time on 127.0.0.1 (a port the system chooses) and accepts every
command like a plain server, except where the scenario named on the command line says
otherwise. Prints "PORT <n>" once it listens, "CMD <line>" for every command it reads and
"DATA <bytes>" once it has read a message up to its end-of-data line. Every loop is bounded in
count and in time.
"""
from scripted_server import MAX_READS, Connection, say, serve

MAX_COMMANDS = 400
PAUSE = 0.15

# What the server answers to a command, by scenario; a command not named gets the plain reply.
REPLIES = {
    ("helo-421", "HELO"): b"421 Service not available, closing transmission channel\r\n",
    ("mail-503", "MAIL"): b"503 Bad sequence of commands\r\n",
    ("mail-501", "MAIL"): b"501 Syntax error in parameters\r\n",
    ("rcpt-550", "RCPT"): b"550 5.1.1 No such user here\r\n",
}
PLAIN = {
    "HELO": b"250 Hello.\r\n",
    "MAIL": b"250 Sender OK.\r\n",
    "RCPT": b"250 Recipient OK.\r\n",
    "RSET": b"250 Reset.\r\n",
}


class Session(Connection):
    # A message's data is read line by line.
    max_buffer = 1 << 24

    def read_data(self):
        size = 0
        for _ in range(MAX_READS):
            line = self.read_line()
            if line is None:
                return None
            if line == b".":
                return size
            size += len(line) + 2
        return None

    def greet(self):
        s = self.scenario
        if s == "greeting-split":
            self.send(b"220-Welcome to the\r\n", PAUSE, b"220 fault server.\r\n")
        elif s == "greeting-554":
            self.send(b"554 No SMTP service here\r\n")
        elif s == "close-after-greeting":
            self.send(b"220 Ready.\r\n")
            return False
        elif s != "silent":
            self.send(b"220 Ready.\r\n")
        return True

    def handle(self, verb):
        if verb == "DATA":
            self.send(b"354 End data with <CR><LF>.<CR><LF>\r\n")
            size = self.read_data()
            if size is None:
                return False
            say("DATA", size)
            if self.scenario == "data-552":
                self.send(b"552 Message size exceeds fixed limit\r\n")
            else:
                self.send(b"250 Queued.\r\n")
            return True
        if verb == "QUIT":
            self.send(b"221 Bye.\r\n")
            return False
        reply = REPLIES.get((self.scenario, verb))
        self.send(reply or PLAIN.get(verb, b"502 Command not implemented\r\n"))
        # A 421 closes the channel.
        return not (reply or b"").startswith(b"421")

    def run(self):
        if not self.greet():
            return
        for _ in range(MAX_COMMANDS):
            line = self.read_line()
            if line is None:
                return
            text = line.decode("latin-1")
            say("CMD", text)
            if self.scenario == "silent":
                continue
            if not self.handle(text.split(" ")[0].upper()):
                return


if __name__ == "__main__":
    serve(Session)
