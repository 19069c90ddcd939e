"""What the FTP peers (ftp_server.py, vsftpd_server.py) share, so that a test reads them alike:
their common options and what those make them print."""
import os


def add_common_options(parser):
    parser.add_argument("--lifetime", type=float, default=300.0, help="seconds")
    parser.add_argument("--commands", action="store_true",
                        help='print "CMD <line>" for every command, a password masked')
    parser.add_argument("--transfers", action="store_true",
                        help='print "LISTED <bytes>" after each listing, "SENT <bytes>" after '
                             "each file sent")
    parser.add_argument("--arrive-after-list", metavar="FOLDER=FILE", action="append", default=[],
                        help="once the first listing of FOLDER (such as /text) has read its "
                             "names, move FILE (a path outside the root) into it, as a file the "
                             'provider puts there meanwhile; prints "ARRIVED <name>"; may be '
                             "given for several files")


def arrive_after_listing(args, listed, folder, say):
    """After a listing of listed (a folder's path inside the root, such as /text), which is
    folder on disk: moves the files of --arrive-after-list in that wait for that folder."""
    waiting = []
    for entry in args.arrive_after_list:
        wanted, _, source = entry.partition("=")
        if (listed.rstrip("/") or "/") != (wanted.rstrip("/") or "/"):
            waiting.append(entry)
            continue
        name = os.path.basename(source)
        os.rename(source, os.path.join(folder, name))
        say("ARRIVED", name)
    args.arrive_after_list = waiting
