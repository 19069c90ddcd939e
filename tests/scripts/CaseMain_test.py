"""The scripts' tests as CI runs them, each from a copy beside a case of its own: a script whose
cases all went (renamed from test_, or filtered away) fails, as a test program does."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import casemain

HERE = os.path.dirname(os.path.abspath(__file__))


class CaseMain(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="casemain-")
        self.addCleanup(shutil.rmtree, self.folder)

    def run_script(self, path, *arguments):
        environment = dict(os.environ, PYTHONPATH=HERE)
        return subprocess.run([sys.executable, path, *arguments], capture_output=True,
                              text=True, timeout=120, env=environment)

    def copy(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def test_every_script_whose_cases_were_renamed_fails(self):
        scripts = sorted(glob.glob(os.path.join(HERE, "*_test.py")))
        self.assertIn(os.path.abspath(__file__), scripts)
        for script in scripts:
            name = os.path.basename(script)
            with self.subTest(name):
                with open(script) as f:
                    text = f.read()
                renamed, count = re.subn(r"\bdef test_", "def idle_", text)
                self.assertGreater(count, 0)
                result = self.run_script(self.copy(name, renamed))
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn("no case ran: ", result.stderr)

    def test_what_a_run_ends_on(self):
        passing = "    def test_passes(self):\n        pass\n"
        failing = "    def test_fails(self):\n        self.fail('as it should')\n"
        skipped = "    def test_skips(self):\n        self.skipTest('not here')\n"
        cases = [
            # name, methods, arguments, exit status, text on the standard error
            ("one case passes", passing, [], 0, "OK"),
            ("one case fails", passing + failing, [], 1, "FAILED (failures=1)"),
            ("all skip", skipped, [], 0, "OK (skipped=1)"),
            ("a pattern that matches", passing + failing, ["-k", "passes"], 0, "Ran 1 test"),
            ("a pattern that matches none", passing, ["-k", "nowhere"], 1,
             "no case matches -k *nowhere*\n"),
            ("a name that is none", passing, ["Sample.test_nowhere"], 1,
             "has no attribute 'test_nowhere'"),
        ]
        for name, methods, arguments, status, said in cases:
            with self.subTest(name):
                script = self.copy("sample_test.py", "import unittest\nimport casemain\n\n\n"
                                   "class Sample(unittest.TestCase):\n" + methods +
                                   "\n\nif __name__ == '__main__':\n    casemain.main()\n")
                result = self.run_script(script, *arguments)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(said, result.stderr)


if __name__ == "__main__":
    casemain.main()
