"""scripts/install-deps as an ordinary account runs it: it installs through sudo where there is
one, names what is missing and stops where there is none, and lets the start go on when nothing
is missing. Run from a copy with its own package list, and a PATH of the tools it needs with
stand-ins for `locale` and `sudo`; as root, the copy runs as "nobody"."""

import os
import pwd
import shutil
import subprocess
import tempfile
import unittest

import casemain

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ACCOUNT_PATH = "/usr/local/bin:/usr/bin:/bin"
MISSING = "tarvola-no-such-package"
# The script runs in bash, so bash is installed.
INSTALLED = "bash"
TOOLS = ("bash", "env", "dirname", "sed", "tr", "dpkg-query", "grep", "id")


class InstallDeps(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="install-deps-")
        self.addCleanup(shutil.rmtree, self.top)
        os.chmod(self.top, 0o755)
        os.mkdir(os.path.join(self.top, "scripts"))
        self.script = os.path.join(self.top, "scripts", "install-deps")
        shutil.copy(os.path.join(TOP, "scripts", "install-deps"), self.script)
        self.bin = os.path.join(self.top, "bin")
        os.mkdir(self.bin)
        for tool in TOOLS:
            os.symlink(shutil.which(tool, path=ACCOUNT_PATH), os.path.join(self.bin, tool))

    def stand_in(self, name, body):
        path = os.path.join(self.bin, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, 0o755)

    def run_script(self, packages, locales, sudo):
        with open(os.path.join(self.top, "scripts", "packages"), "w") as f:
            f.write("# one a line\n" + "\n".join(packages) + "\n")
        self.stand_in("locale", "printf '%s\\n' " + " ".join(locales))
        if sudo:
            # What it was asked to run, on the standard error: the script discards apt-get's
            # standard output.
            self.stand_in("sudo", 'echo "sudo ran: $*" >&2')
        elif os.path.exists(os.path.join(self.bin, "sudo")):
            os.remove(os.path.join(self.bin, "sudo"))
        command = ["env", "-i", "PATH=" + self.bin, "HOME=" + self.top, self.script]
        if os.getuid() == 0:
            nobody = pwd.getpwnam("nobody")
            command = [shutil.which("setpriv", path=ACCOUNT_PATH + ":/usr/sbin:/sbin"),
                       "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid,
                       "--clear-groups"] + command
        return subprocess.run(command, capture_output=True, text=True, timeout=60)

    def test_what_an_account_without_root_is_told_and_asks_for(self):
        have_root = "have root run %s once" % self.script
        sudo_install = ("sudo ran: env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "
                        "--no-install-recommends " + MISSING)
        sudo_locale = "sudo ran: localedef -i nl_NL -f UTF-8 nl_NL.UTF-8"
        with_nl = ["C", "POSIX", "nl_NL.utf8"]
        cases = [
            # name, packages, locales, sudo, exit status, texts said, texts not said
            ("nothing missing, no sudo", [INSTALLED], with_nl, False, 0, [], None),
            ("a package missing, no sudo", [INSTALLED, MISSING], with_nl, False, 1,
             ["Missing Debian packages: %s\n" % MISSING, have_root], ["sudo ran", "Installing"]),
            ("a package missing, sudo", [INSTALLED, MISSING], with_nl, True, 0,
             ["Installing: %s\n" % MISSING, sudo_install], [have_root, "localedef"]),
            ("no Dutch locale, no sudo", [INSTALLED], ["C", "POSIX"], False, 0,
             ["No nl_NL locale: those tests run under Qt's Dutch locale only"],
             ["sudo ran", "not found"]),
            ("no Dutch locale, sudo", [INSTALLED], ["C", "POSIX"], True, 0, [sudo_locale],
             ["apt-get"]),
        ]
        for name, packages, locales, sudo, status, said, unsaid in cases:
            with self.subTest(name):
                result = self.run_script(packages, locales, sudo)
                output = result.stdout + result.stderr
                self.assertEqual(result.returncode, status, output)
                if unsaid is None:
                    self.assertEqual(output, "")
                for text in said:
                    self.assertIn(text, output)
                for text in unsaid or []:
                    self.assertNotIn(text, output)


if __name__ == "__main__":
    casemain.main()
