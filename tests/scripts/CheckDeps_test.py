"""scripts/check-deps as an ordinary account runs it: with Debian's PATH for accounts, which
leaves out the sbin folders where the packages put root's programs."""

import importlib.machinery
import importlib.util
import os
import unittest

import casemain

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def load_check_deps():
    path = os.path.join(TOP, "scripts", "check-deps")
    loader = importlib.machinery.SourceFileLoader("check_deps", path)
    spec = importlib.util.spec_from_loader("check_deps", loader)
    module = importlib.util.module_from_spec(spec)
    loader.exec_module(module)
    return module


class TestPrograms(unittest.TestCase):
    def setUp(self):
        self.saved = os.environ["PATH"]
        os.environ["PATH"] = "/usr/local/bin:/usr/bin:/bin"
        self.check_deps = load_check_deps()

    def tearDown(self):
        os.environ["PATH"] = self.saved

    def test_finds_the_programs_of_root_that_an_accounts_path_leaves_out(self):
        files, problems = self.check_deps.test_programs()
        self.assertEqual(problems, [])
        found = {os.path.basename(path) for path in files}
        for program in ("useradd", "userdel", "setpriv", "localedef"):
            self.assertIn(program, found)

    def test_a_program_that_is_nowhere_is_reported(self):
        self.check_deps.PROGRAMS = self.check_deps.PROGRAMS + ("tarvola-no-such-program",)
        _, problems = self.check_deps.test_programs()
        self.assertEqual(problems, ["the program tarvola-no-such-program, which the tests start, "
                                    "is not installed"])


if __name__ == "__main__":
    casemain.main()
