#!/usr/bin/python3
"""A real SMTP server for the tests: aiosmtpd on 127.0.0.1, on a port the system chooses.

Every message it accepts is saved in the folder given with --folder as <n>.eml (the data as
received, after the server removed the dot-stuffing) and parsed back by Python's e-mail package
into <n>.json (envelope, HELO name, header lines, the text of the first text part) and one file
<n>.part<k> per attachment with its decoded bytes. Prints "PORT <n>" once it listens and
"MESSAGE <n>" once a message is saved; serves until it is stopped, its parent goes away or its
lifetime has passed.
"""
import argparse
import asyncio
import email
import email.policy
import json
import logging
import os
import sys
import time

from aiosmtpd.smtp import SMTP


class Saver:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        stem = os.path.join(self.folder, str(self.count))
        with open(stem + ".eml", "wb") as f:
            f.write(envelope.original_content)
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.compat32)
        record = {
            "helo": session.host_name,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "headers": [[name, value] for name, value in message.items()],
            "multipart": message.is_multipart(),
            "body": None,
            "attachments": [],
        }
        for part in message.walk():
            if part.is_multipart():
                continue
            if part.get_filename() is None and record["body"] is None:
                charset = part.get_content_charset() or "us-ascii"
                record["body"] = part.get_payload(decode=True).decode(charset)
                record["body_type"] = part.get_content_type()
                record["body_encoding"] = part.get("Content-Transfer-Encoding")
                continue
            index = len(record["attachments"])
            path = "%s.part%d" % (stem, index)
            with open(path, "wb") as f:
                f.write(part.get_payload(decode=True))
            record["attachments"].append({
                "filename": part.get_filename(),
                "content_type": part.get_content_type(),
                "disposition": part.get_content_disposition(),
                "encoding": part.get("Content-Transfer-Encoding"),
                "file": path,
            })
        with open(stem + ".json", "w", encoding="utf-8") as f:
            json.dump(record, f)
        print("MESSAGE", self.count, flush=True)
        return "250 Message accepted"


async def serve(folder, lifetime):
    loop = asyncio.get_running_loop()
    handler = Saver(folder)
    server = await loop.create_server(
        lambda: SMTP(handler, hostname="test.local", loop=loop), "127.0.0.1", 0)
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    parent = os.getppid()
    deadline = time.monotonic() + lifetime
    while time.monotonic() < deadline and os.getppid() == parent:
        await asyncio.sleep(0.2)
    server.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--folder", required=True)
    parser.add_argument("--lifetime", type=float, default=300.0, help="seconds")
    args = parser.parse_args()
    logging.basicConfig(stream=sys.stderr, level=logging.INFO)
    asyncio.run(serve(args.folder, args.lifetime))


if __name__ == "__main__":
    main()
